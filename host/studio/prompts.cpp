/*
 * Puts the studio's questions and messages in front of the person, or writes messages to standard
 * error when a script runs the session. One flag, set by SetScriptedSession, decides the route:
 * TellUser checks it directly, and a modal dialog hook registered with it catches message boxes
 * opened elsewhere in the process. Both paths add to one counter, which the program reads at its
 * end to choose its exit code. The questions are built as ordinary dialogs, which the hook lets
 * through, so a script still has to answer them.
 */
#include "host/studio/prompts.h"
#include "host/cli.h"
#include <cstdio>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filepicker.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
bool g_scripted = false;
// Counts messages over the whole run and is not reset when the scripted flag changes.
int g_told = 0;

// The element's own message boxes (a refused value in its sheet) come to
// stderr as well: they are the toolkit's, in this process.
class UnattendedMessages : public wxModalDialogHook {
  protected:
    // The toolkit calls this before it shows a modal dialog. Returning wxID_NONE lets the dialog
    // appear; another value becomes the result of ShowModal without anything being shown. Only
    // message boxes are answered here, with OK.
    int Enter(wxDialog* dialog) override {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box)
            return wxID_NONE;
        std::string text = box->GetMessage().ToStdString(wxConvUTF8);
        if (!box->GetExtendedMessage().empty())
            text += " " + box->GetExtendedMessage().ToStdString(wxConvUTF8);
        std::fprintf(stderr, "lumivox-studio: %s: %s\n", box->GetTitle().ToStdString(wxConvUTF8).c_str(),
                     text.c_str());
        // Flushed at once, so that the text keeps its place among the script's other output.
        std::fflush(stderr);
        ++g_told;
        return wxID_OK;
    }
};
} // namespace

void SetScriptedSession(bool scripted) {
    // Static, because the toolkit keeps a pointer to a registered hook. The tests below act only
    // on a change of the flag, so a repeated call with the same value neither registers nor
    // unregisters it twice.
    static UnattendedMessages hook;
    if (scripted && !g_scripted)
        hook.Register();
    else if (!scripted && g_scripted)
        hook.Unregister();
    g_scripted = scripted;
}

bool IsScriptedSession() {
    return g_scripted;
}

int ScriptedMessagesTold() {
    return g_told;
}

void TellUser(wxWindow* parent, const std::string& message, MessageKind kind, const std::string& heading) {
    const bool warning = kind == MessageKind::Warning;
    if (g_scripted) {
        std::fprintf(stderr, "lumivox-studio: %s%s%s%s\n", warning ? "warning: " : "", heading.c_str(),
                     heading.empty() ? "" : ": ", message.c_str());
        std::fflush(stderr);
        ++g_told;
        return;
    }
    // With a heading, the heading becomes the main text and the message the smaller text below it;
    // without one, the message itself is the main text.
    wxMessageDialog box(parent, wxString::FromUTF8(heading.empty() ? message : heading), "Lumivox Studio",
                        wxOK | (warning ? wxICON_WARNING : wxICON_ERROR));
    if (!heading.empty())
        box.SetExtendedMessage(wxString::FromUTF8(message));
    box.ShowModal();
}

namespace {
struct Choice {
    int id;
    const char* label;
};

// A message with buttons in the order given; Escape is the last one's.
int Ask(wxWindow* parent, const std::string& title, const std::string& message,
        std::initializer_list<Choice> buttons, int defaultId) {
    wxDialog dlg(parent, wxID_ANY, wxString::FromUTF8(title));
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(&dlg, wxID_ANY, wxString::FromUTF8(message));
    text->Wrap(420);
    top->Add(text, 0, wxALL, 18);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    for (const Choice& c : buttons) {
        auto* b = new wxButton(&dlg, c.id, c.label);
        // The id is copied into the handler because the loop variable is gone when the button is
        // pressed. The dialog can be held by reference, since ShowModal returns before it leaves
        // scope.
        b->Bind(wxEVT_BUTTON, [&dlg, id = c.id](wxCommandEvent&) { dlg.EndModal(id); });
        row->Add(b, 0, wxLEFT, 8);
        if (c.id == defaultId)
            b->SetDefault();
    }
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 18);
    // The list needs at least one button, as its last entry is read here. In the About box the
    // single OK is also the answer to Escape.
    dlg.SetEscapeId(std::data(buttons)[buttons.size() - 1].id);
    dlg.SetSizerAndFit(top);
    dlg.CentreOnParent();
    if (wxWindow* d = dlg.FindWindow(defaultId))
        d->SetFocus();
    return dlg.ShowModal();
}
} // namespace

SaveAnswer AskSaveChanges(wxWindow* parent, const std::string& name, const std::string& doing) {
    const int r =
        Ask(parent, "Unsaved changes",
            "Save the changes to " + name + " before " + doing + "?\n\nWithout saving, they are lost.",
            {{wxID_SAVE, "&Save"}, {wxID_NO, "&Don't Save"}, {wxID_CANCEL, "Cancel"}}, wxID_SAVE);
    // An id other than Save or Don't Save counts as Cancel, the answer that loses nothing.
    return r == wxID_SAVE ? SaveAnswer::Save : r == wxID_NO ? SaveAnswer::DontSave : SaveAnswer::Cancel;
}

bool AskReplace(wxWindow* parent, const std::string& path) {
    // Cancel is the default here, unlike in AskSaveChanges, so a hasty Enter keeps the existing
    // file.
    return Ask(parent, "Replace file", path + " already exists. Replace it?",
               {{wxID_YES, "&Replace"}, {wxID_CANCEL, "Cancel"}}, wxID_CANCEL) == wxID_YES;
}

bool AskReplacePage(wxWindow* parent, const std::string& page) {
    return Ask(parent, "Replace a page",
               page + " is a page that Lumivox did not publish.\n\nPublishing here replaces it with this "
                      "project's page. Choose another folder to keep it.",
               {{wxID_YES, "&Replace"}, {wxID_CANCEL, "Cancel"}}, wxID_CANCEL) == wxID_YES;
}

void ShowAbout(wxWindow* parent, const ElementModule& module) {
    // Stays 0 when the module cannot create an element, so that the About box still opens.
    int version = 0;
    try {
        version = module.Create()->GetVersion();
    } catch (const std::exception&) {
    }
    const std::string text = std::string("Lumivox Studio ") + LUMIVOX_VERSION +
                             "\nA desktop designer around the Lumivox element.\n\n"
                             "Element: " +
                             Narrow(CString(module.GetToolbarText())) + " (module version " +
                             std::to_string(version) + ")\n" + Narrow(CString(module.GetDescription())) +
                             "\n\nModule: " + module.Path() + "\nManual: " + module.ManualPath();
    Ask(parent, "About Lumivox Studio", text, {{wxID_OK, "OK"}}, wxID_OK);
}

// The controls start from choice, and choice is written back only after OK. A cancelled dialog
// therefore leaves the caller's last settings as they were.
bool AskPublish(wxWindow* parent, PublishChoice& choice) {
    wxDialog dlg(parent, wxID_ANY, "Publish");
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(&dlg, wxID_ANY, "Publish the site into this folder:"), 0,
             wxLEFT | wxRIGHT | wxTOP, 18);
    auto* folder =
        new wxDirPickerCtrl(&dlg, kPublishFolderId, wxString::FromUTF8(choice.folder), "Publish into",
                            wxDefaultPosition, wxSize(420, -1), wxDIRP_USE_TEXTCTRL);
    top->Add(folder, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 18);
    auto* fonts = new wxCheckBox(&dlg, kPublishLocalFontsId,
                                 "Publish the fonts with the page (no requests to a web-font service)");
    fonts->SetValue(choice.localFonts);
    top->Add(fonts, 0, wxLEFT | wxRIGHT | wxTOP, 18);
    auto* swap =
        new wxCheckBox(&dlg, kPublishPageSwapId, "Keep the music playing from page to page of the site");
    swap->SetValue(choice.pageSwap);
    top->Add(swap, 0, wxLEFT | wxRIGHT | wxTOP, 18);
    auto* resume =
        new wxCheckBox(&dlg, kPublishResumeId, "Remember where listeners were, for their next visit");
    resume->SetValue(choice.resume);
    top->Add(resume, 0, wxLEFT | wxRIGHT | wxTOP, 18);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    auto* ok = new wxButton(&dlg, wxID_OK, "&Publish");
    ok->SetDefault();
    row->Add(ok, 0, wxLEFT, 8);
    row->Add(new wxButton(&dlg, wxID_CANCEL, "Cancel"), 0, wxLEFT, 8);
    top->Add(row, 0, wxEXPAND | wxALL, 18);
    // A folder must be named before publishing can start.
    ok->Bind(wxEVT_UPDATE_UI, [folder](wxUpdateUIEvent& e) { e.Enable(!folder->GetPath().IsEmpty()); });
    dlg.SetSizerAndFit(top);
    dlg.CentreOnParent();
    if (dlg.ShowModal() != wxID_OK)
        return false;
    choice.folder = folder->GetPath().ToStdString(wxConvUTF8);
    choice.localFonts = fonts->GetValue();
    choice.pageSwap = swap->GetValue();
    choice.resume = resume->GetValue();
    return true;
}
