// A fresh directory for each whole-conversion test, where its files are written and
// read back; removed, read-only parts and all, when the test ends. And the lines of a
// text, split and joined, for comparing a written file line by line.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

class run_directory_test : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return directory + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    // Whether the name stands in the directory (a link counts as itself).
    bool exists(const std::string& name) const;

    std::string directory;
};

// Lines made into a text, each ended by LF.
std::string lf(const std::vector<std::string>& lines);

// The lines of a text, each without its LF or CR LF.
std::vector<std::string> lines_of(const std::string& text);
