#pragma once

// The record mechanism lives in src/records/; this name is kept for code written against it here.
#include "records/record_window.h"
