// The inert, hidden readout.
#include "kit/DevReadout.h"

namespace zell
{
DevReadout::DevReadout()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setVisible (false);
}
} // namespace zell
