// Test entry point for code that needs the toolkit's base library (threads, logging).
#include <wx/init.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer initializer;
    if (!initializer.IsOk()) {
        return 1;
    }
    return RUN_ALL_TESTS();
}
