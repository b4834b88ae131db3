// HissGenerator: see the header.
#include "audio/HissGenerator.h"
