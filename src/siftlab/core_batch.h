#pragma once

// The core's runs over lists of files, for windows: base/ordered_pool.h (included by these headers)
// names a variable "slots", which Qt defines as a keyword macro, so the macro is set aside while they
// are read.

#pragma push_macro("slots")
#undef slots
#include "analysis/batch_run.h"
#include "analysis/bran_evaluation.h"
#include "output/album_writer.h"
#pragma pop_macro("slots")
