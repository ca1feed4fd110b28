// A file manager's part in the studio's drop test: a small window that drags
// the files named on its command line when the mouse is pressed in it, so
// that xdotool can carry them onto a player as a person would.
#include <cstdio>
#include <wx/dnd.h>
#include <wx/wx.h>

class SourceFrame : public wxFrame {
  public:
    explicit SourceFrame(const wxArrayString& files)
        : wxFrame(nullptr, wxID_ANY, "lumivox drag source", wxPoint(1300, 820), wxSize(220, 120)),
          m_files(files) {
        auto* panel = new wxPanel(this);
        panel->SetBackgroundColour(*wxRED);
        panel->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
            wxFileDataObject data;
            for (const wxString& f : m_files)
                data.AddFile(f);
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
    wxArrayString m_files;
};

class SourceApp : public wxApp {
  public:
    bool OnInit() override {
        wxArrayString files;
        for (int i = 1; i < argc; ++i)
            files.Add(argv[i]);
        (new SourceFrame(files))->Show();
        return true;
    }
};
wxIMPLEMENT_APP(SourceApp);
