// Writes the record of the hostile player for the browser check:
//   output_page_fixture RECORD MEDIA_DIR [odd]
// With "odd", the player's tracks are the odd file names instead.
#include "tests/output/page_fixture.h"
#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "odd")) {
        std::fprintf(stderr, "usage: output_page_fixture RECORD MEDIA_DIR [odd]\n");
        return 2;
    }
    CBrixelExtension e;
    std::string media = argv[2];
    if (media.empty() || media.back() != '/')
        media += '/';
    if (argc == 4)
        MakeOddNames(e, CString::FromUtf8(media));
    else
        MakeHostile(e, CString::FromUtf8(media));
    // A breakpoint of its own, so the page carries one more media query.
    e.m_breakpointData.SetAt(u"1024", u"14|20|12|8|36|100");
    const std::vector<BYTE> bytes = RecordOf(e);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
