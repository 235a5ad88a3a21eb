#pragma once
// A GoogleTest fixture whose test runs in a folder of its own, made in /tmp
// and entered for the test: runs read and write the scene's files from the
// current folder, as the program does. The folder goes with the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace scatterwright {

class OwnFolderTest : public ::testing::Test {
protected:
    // Fixtures that write files into the folder call this first and stop on a fatal failure.
    void SetUp() override
    {
        std::string pattern = "/tmp/scatterwright-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_before = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_before);
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_folder;

private:
    std::filesystem::path m_before;
};

}  // namespace scatterwright
