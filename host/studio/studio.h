// The studio's main window: toolbar, design canvas and status line.
#pragma once
#include "host/studio/canvas.h"
#include <wx/choice.h>
#include <wx/frame.h>

class StudioFrame : public wxFrame {
public:
    StudioFrame(const ElementModule& module, bool openBrowser);

    StudioDocument& Document() { return m_doc; }
    DesignCanvas& Canvas() { return *m_canvas; }

    // What the toolbar, the menus and scripts call.
    void InsertPlayer(const std::string& id = "");
    void EditPlayer(const std::string& id); // the element's Properties
    // Audio files dropped onto a player; throws when a file is refused.
    void AddTracksToPlayer(const std::string& id, const std::vector<std::string>& files);
    void SwitchBreakpoint(int breakpoint);
    void OpenProject(const std::string& path);
    void SaveProject(const std::string& path);
    std::string PublishTo(const std::string& dir);
    void UpdateStatus();

private:
    void BuildToolbar();
    void OnOpen(wxCommandEvent&);
    void OnSave(wxCommandEvent&);
    void OnSaveAs(wxCommandEvent&);
    void OnPublish(wxCommandEvent&);
    void OnDelete(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    void ShowError(const std::string& message);

    StudioDocument m_doc;
    DesignCanvas* m_canvas = nullptr;
    wxChoice* m_breakpoints = nullptr;
    bool m_openBrowser;
};
