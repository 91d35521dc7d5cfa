/*
 * Runs the binary's Google Tests once its component areas are registered.
 */
#include <gtest/gtest.h>

#include "support/test_areas.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  somnia::registerTestAreas(somnia::ComponentRegistry::instance());
  return RUN_ALL_TESTS();
}
