#pragma once
// A GoogleTest fixture whose test runs in a folder of its own, entered for the
// test: runs read and write the scene's files from the current folder, as the
// program does. The folder goes with the test.

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace scatterwright {

class OwnFolderTest : public ::testing::Test {
protected:
    // Fixtures that write files into the folder call this first and stop on a fatal failure.
    void SetUp() override
    {
        m_own = MakeTestFolder();
        m_folder = m_own->path();
        m_before = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_before);
        m_own.reset();
    }

    std::filesystem::path m_folder;

private:
    std::optional<TemporaryFolder> m_own;
    std::filesystem::path m_before;
};

}  // namespace scatterwright
