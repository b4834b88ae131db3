// SqueezeEngine: see the header.
#include "audio/SqueezeEngine.h"
