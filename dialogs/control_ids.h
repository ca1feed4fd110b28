// The identifiers of the dialog templates and of their controls. The
// templates and the resource script are data files that give them as bare
// numbers, so each number is written here once and
// tests/dialogs/control_ids_test.cpp holds the two in agreement; a range is
// written in names, never in numbers of its own.
#pragma once

enum : int {
    // The templates (resources/lumivox.rc), each named after its file.
    IDD_TRACKS = 31926,
    IDD_SETTINGS = 31927,
    IDD_TRACK_EDITOR = 31928,

    // Tracks page (resources/tracks.dlg).
    IDC_TRACKS_LIST = 287,
    IDC_TRACKS_ADD = 1239,
    IDC_TRACKS_EDIT = 1240,
    IDC_TRACKS_REMOVE = 1347,
    IDC_TRACKS_REMOVE_ALL = 303,
    IDC_TRACKS_MOVE_UP = 291,
    IDC_TRACKS_MOVE_DOWN = 292,

    // Track editor (resources/track_editor.dlg).
    IDC_TRACK_SOURCE = 5022,
    IDC_TRACK_BROWSE_SOURCE = 5023,
    IDC_TRACK_COVER = 5025,
    IDC_TRACK_BROWSE_COVER = 5026,
    IDC_TRACK_TITLE = 5024,
    IDC_TRACK_ARTIST = 5027,
    IDC_TRACK_GLOW = 5118,
    IDC_TRACK_GENRE = 5119,
    IDC_TRACK_BPM = 5120,
    IDC_TRACK_DURATION = 5121,

    // Settings page (resources/settings.dlg): lists, colour buttons, and the
    // number edits with their spin buttons.
    IDC_FONT_NAME = 5043,
    IDC_FONT_SIZE = 5042,
    IDC_THEME = 5097,
    IDC_LAYOUT = 5096,
    IDC_PLAYLIST_MODE = 5138,
    IDC_ROTATE_COVER = 5144,
    IDC_BACKGROUND_COLOR = 151,
    IDC_PANEL_COLOR = 154,
    IDC_ACCENT_COLOR = 5139,
    IDC_ACCENT2_COLOR = 5140,
    IDC_MUTED_COLOR = 5141,
    IDC_BORDER_RADIUS = 5030,
    IDC_BORDER_RADIUS_SPIN = 5032,
    IDC_PADDING = 5062,
    IDC_PADDING_SPIN = 5065,
    IDC_COVER_SIZE = 5092,
    IDC_COVER_SIZE_SPIN = 5093,
    IDC_GLOW_OPACITY = 5142,
    IDC_GLOW_OPACITY_SPIN = 5143,
    IDC_STACK_WIDTH = 5108,
    IDC_STACK_WIDTH_SPIN = 5109,

    // Settings page (resources/settings.dlg): the text label edits, exchanged
    // by index from IDC_LABEL_FIRST.
    IDC_LABEL_READY = 5125,
    IDC_LABEL_LIVE = 5126,
    IDC_LABEL_EMPTY = 5127,
    IDC_LABEL_PLAYLIST = 5128,
    IDC_LABEL_VOLUME = 5129,
    IDC_LABEL_GLOW = 5130,
    IDC_LABEL_ARIA = 5131,
    IDC_LABEL_SEARCH = 5132,
    IDC_LABEL_MINI = 5133,
    IDC_LABEL_FIRST = IDC_LABEL_READY,
    IDC_LABEL_COUNT = IDC_LABEL_MINI - IDC_LABEL_FIRST + 1,

    // Settings page (resources/settings.dlg): the check boxes of the visible
    // controls, in two runs exchanged by index (the stack width edit and its
    // spin button sit between them).
    IDC_SHOW_PLAY = 5100,
    IDC_SHOW_PROGRESS = 5101,
    IDC_SHOW_CURRENT = 5102,
    IDC_SHOW_DURATION = 5103,
    IDC_SHOW_ARTWORK = 5104,
    IDC_SHOW_EQUALIZER = 5105,
    IDC_SHOW_VOLUME = 5106,
    IDC_SHOW_SEARCH = 5107,
    IDC_SHOW_FIRST = IDC_SHOW_PLAY,
    IDC_SHOW_COUNT = IDC_SHOW_SEARCH - IDC_SHOW_FIRST + 1,
    IDC_SHOW_TITLE = 5110,
    IDC_SHOW_ARTIST = 5111,
    IDC_SHOW_REPEAT = 5112,
    IDC_SHOW_PREVIOUS = 5113,
    IDC_SHOW_NEXT = 5114,
    IDC_SHOW_SHUFFLE = 5115,
    IDC_SHOW_MINI = 5116,
    IDC_SHOW_PLAYLIST = 5117,
    IDC_SHOW2_FIRST = IDC_SHOW_TITLE,
    IDC_SHOW2_COUNT = IDC_SHOW_PLAYLIST - IDC_SHOW2_FIRST + 1,
};
