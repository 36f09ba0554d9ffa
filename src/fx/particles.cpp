#include "fx/particles.h"
