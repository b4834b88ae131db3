// PartTracker: see the header.
#include "audio/PartTracker.h"
