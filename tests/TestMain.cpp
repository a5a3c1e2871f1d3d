/*
 * Runs the GoogleTest suite after lifting the trace's line limit to the maximum.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "TestSupport.h"
#include "engine/Trace.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Trace::instance().setKeptLines(SIZE_MAX);  // tests read whole runs back
    return RUN_ALL_TESTS();
}
