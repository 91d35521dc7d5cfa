#pragma once
// The engine fixture moved to tests/support; this name is kept for tests that still include it.
#include "support/engine_test.h"
