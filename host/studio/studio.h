// The studio's main window: menus, toolbar, design canvas and status line.
#pragma once
#include "host/studio/canvas.h"
#include "host/studio/prompts.h"
#include "host/studio/recent.h"
#include <functional>
#include <wx/choice.h>
#include <wx/frame.h>

class wxListBox;
class wxMenu;

class StudioFrame : public wxFrame {
  public:
    StudioFrame(const ElementModule& module, bool openBrowser);

    StudioDocument& Document() { return m_doc; }
    DesignCanvas& Canvas() { return *m_canvas; }
    RecentProjects& Recent() { return m_recent; }

    // What the toolbar, the menus and scripts call.
    void InsertPlayer(const std::string& id = "");
    void EditPlayer(const std::string& id); // the element's Properties, one step on OK
    void DeletePlayer(const std::string& id);
    // The selection's editing commands, each one step; the clipboard is the
    // system's, so that players go from one project (or studio) to another.
    void DeleteSelection();
    void CutSelection();
    void CopySelection();
    void Paste();
    void DuplicateSelection();
    void AlignSelection(Alignment how);
    void DistributeSelection(Axis axis);
    // Audio files dropped onto a player, read and measured off the window's
    // thread with a progress dialog; throws when a file is refused. False when
    // nothing was added (no such player, or the user cancelled).
    bool AddTracksToPlayer(const std::string& id, const std::vector<std::string>& files);
    // The page's setting of one player: its tracks at their measured gains or not.
    void ToggleEvenLoudness(const std::string& id);
    void SwitchBreakpoint(int breakpoint);
    void OpenProject(const std::string& path); // replaces the document without asking
    void SaveProject(const std::string& path);
    // The name a Save As dialog gave: ".lvxp" is added when it has no
    // extension (asking before that replaces a file). False when not saved.
    bool SaveProjectAs(const std::string& chosen);
    // Publishes the site off the window's thread with a progress dialog;
    // settings.localFonts puts the players' font into the site.
    // warnings hears what the complete page left out (a font that is not
    // installed, a source that is no file); they are also written to stderr.
    // A page there that Lumivox did not publish is replaced only when the
    // designer says so; empty when they did not, or cancelled the publish.
    std::string PublishTo(const std::string& dir, const PublishSettings& settings = {},
                          std::vector<std::string>* warnings = nullptr);
    // The page list beside the canvas: the page designed now, and the site's
    // pages added, renamed (the page designed now) and removed.
    void SwitchPage(size_t index);
    void AddPage(const std::string& name, const std::string& title);
    void RenamePage(const std::string& name, const std::string& title);
    void RemovePage();
    void Undo();
    void Redo();
    // Unsaved changes: asks Save / Don't Save / Cancel; true when the caller
    // may go on ("closing", "opening another project").
    bool ConfirmDiscard(const std::string& doing);
    void NewProject();             // asks first
    void OpenRecent(size_t index); // asks first; a vanished file leaves the list
    void OpenManual();
    void UpdateStatus();

  private:
    void BuildMenus();
    void BuildToolbar();
    void RebuildRecentMenu();
    // After an undo or redo, ids are the players the step touched: those
    // still there are selected so that the user sees what changed.
    void ShowHistoryStep(const std::vector<std::string>& ids);
    bool ShowSaveAsDialog();
    void OnOpen(wxCommandEvent&);
    void OnSave(wxCommandEvent&);
    void OnSaveAs(wxCommandEvent&);
    void OnPublish(wxCommandEvent&);
    void OnDelete(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    // An error dialog: what failed (heading), then why and what to do next.
    void ShowError(const std::string& heading, const std::string& message);
    // Where Open and Save As start: the project's folder, else the last project's.
    std::string StartFolder() const;
    // Writes the page list again when the pages or the page designed changed.
    void ShowPages();
    // After any change of the page designed or of the list.
    void PageChanged();
    // Runs a change of the page list from a menu or the list, telling the user what was refused.
    void Try(const std::function<void()>& change);
    void Remember(const std::string& path);

    StudioDocument m_doc;
    DesignCanvas* m_canvas = nullptr;
    wxChoice* m_breakpoints = nullptr;
    wxListBox* m_pages = nullptr;
    wxMenu* m_recentMenu = nullptr;
    RecentProjects m_recent;
    bool m_openBrowser;
    PublishChoice m_publish; // the Publish dialog's last answers
};
