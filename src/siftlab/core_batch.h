#pragma once

// The core's runs over lists of files, for windows.

#include "analysis/batch_run.h"
#include "analysis/bran_evaluation.h"
#include "output/album_writer.h"
