// A lower layer that reaches up: the layer check must refuse it.
#include "base/console.h"
#include "driver/stat_app.h"
