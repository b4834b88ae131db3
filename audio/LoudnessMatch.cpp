// LoudnessMatch: see the header.
#include "audio/LoudnessMatch.h"
