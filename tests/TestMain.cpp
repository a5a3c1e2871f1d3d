#include <gtest/gtest.h>

#include <cstdint>

#include "engine/Trace.h"

#include "TestSupport.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Trace::instance().setKeptLines(SIZE_MAX);  // tests read whole runs back
    return RUN_ALL_TESTS();
}
