// The run directory of the whole-conversion tests.
#include "tests/converter/run_directory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

// Gives a test its own directory under /tmp and deletes the tree afterwards. SetUp has to run
// before the file methods, because they build their paths from the directory it stores. Files pass
// through in binary mode, so a CR LF stays as it is.
void run_directory_test::SetUp() {
    char pattern[] = "/tmp/quillform-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
}

void run_directory_test::TearDown() {
    // Write permission comes back first, since an ordinary user cannot delete entries from a
    // read-only directory.
    std::system(("chmod -R u+w '" + directory + "'; rm -rf '" + directory + "'").c_str());
}

void run_directory_test::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
}

std::string run_directory_test::read(const std::string& name) const {
    // A file that cannot be opened reads as an empty text.
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool run_directory_test::exists(const std::string& name) const {
    struct stat info;
    return lstat(path(name).c_str(), &info) == 0;
}

std::string lf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // One CR goes at most; a last line without LF still counts, and an empty text has no
        // lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
