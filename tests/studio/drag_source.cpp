// A file manager's part in the studio's drop test: a small window that drags
// the files named on its command line when the mouse is pressed in it, so
// that xdotool can carry them onto a player as a person would.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <wx/dnd.h>
#include <wx/wx.h>

namespace {
// The arguments as bytes: the toolkit drops an argument that is not UTF-8.
char** g_args;
int g_count;

// The list a file manager offers, "file://" addresses with each byte of the
// name percent-encoded, built here because the toolkit's own list would carry
// a name that is not UTF-8 as other bytes.
class UriList : public wxDataObjectSimple {
  public:
    explicit UriList(const std::string& text)
        : wxDataObjectSimple(wxDataFormat("text/uri-list")), m_text(text) {}
    size_t GetDataSize() const override { return m_text.size(); }
    bool GetDataHere(void* buf) const override {
        std::copy(m_text.begin(), m_text.end(), static_cast<char*>(buf));
        return true;
    }
    bool SetData(size_t, const void*) override { return false; }

  private:
    std::string m_text;
};

std::string FileUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}
} // namespace

class SourceFrame : public wxFrame {
  public:
    explicit SourceFrame(const std::string& uris)
        : wxFrame(nullptr, wxID_ANY, "lumivox drag source", wxPoint(1300, 820), wxSize(220, 120)),
          m_uris(uris) {
        auto* panel = new wxPanel(this);
        panel->SetBackgroundColour(*wxRED);
        panel->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
            UriList data(m_uris);
            wxDropSource source(data, this);
            // The test carries the pointer on once it knows the drag has begun.
            std::printf("drag source: dragging\n");
            std::fflush(stdout);
            const wxDragResult r = source.DoDragDrop(wxDrag_CopyOnly);
            std::printf("drag source: %s\n", r == wxDragCopy ? "dropped" : "not dropped");
            std::fflush(stdout);
            Close();
        });
    }

  private:
    std::string m_uris;
};

class SourceApp : public wxApp {
  public:
    bool OnInit() override {
        std::string uris;
        for (int i = 1; i < g_count; ++i)
            uris += FileUri(g_args[i]) + "\r\n";
        (new SourceFrame(uris))->Show();
        return true;
    }
};
wxIMPLEMENT_APP_NO_MAIN(SourceApp);

int main(int argc, char** argv) {
    g_args = argv;
    g_count = argc;
    return wxEntry(argc, argv);
}
