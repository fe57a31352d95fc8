// The packet writer may not use the report tables: the layer check must refuse this include.
#include "report/text_writer.h"
