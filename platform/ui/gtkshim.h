// The few GTK calls the layer makes, looked up at run time in the GTK that
// wxWidgets has already loaded, so that no GTK development files are needed.
#pragma once
#include <dlfcn.h>

namespace lvxui::gtk {
template <class F> F Symbol(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

inline void* ScreenDefault() {
    static auto f = Symbol<void* (*)()>("gdk_screen_get_default");
    return f ? f() : nullptr;
}
inline double ScreenResolution(void* screen) {
    static auto f = Symbol<double (*)(void*)>("gdk_screen_get_resolution");
    return f && screen ? f(screen) : -1;
}
// Adds a style sheet for the whole screen at application priority.
inline bool AddScreenCss(const char* css) {
    static auto create = Symbol<void* (*)()>("gtk_css_provider_new");
    static auto load = Symbol<int (*)(void*, const char*, long, void**)>("gtk_css_provider_load_from_data");
    static auto add = Symbol<void (*)(void*, void*, unsigned)>("gtk_style_context_add_provider_for_screen");
    static auto unref = Symbol<void (*)(void*)>("g_object_unref");
    void* screen = ScreenDefault();
    if (!create || !load || !add || !unref || !screen)
        return false;
    void* provider = create();
    load(provider, css, -1, nullptr);
    add(screen, provider, 600); // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION
    unref(provider);
    return true;
}
// The widget that has (or will have, once its window is active) the focus.
inline void* WindowFocus(void* window) {
    static auto f = Symbol<void* (*)(void*)>("gtk_window_get_focus");
    return f && window ? f(window) : nullptr;
}
// A modal dialog's grab keeps pointer events from every other window of the
// program; a popup opened from it takes the grab while it is up.
inline void GrabAdd(void* widget) {
    static auto f = Symbol<void (*)(void*)>("gtk_grab_add");
    if (f && widget)
        f(widget);
}
inline void GrabRemove(void* widget) {
    static auto f = Symbol<void (*)(void*)>("gtk_grab_remove");
    if (f && widget)
        f(widget);
}
// Key presses on a widget, before the toolkit's own handling; the handler
// returns nonzero when it used the key. The key's symbol is GDK's keyval.
using KeyHandler = int (*)(void* widget, void* event, void* data);
inline unsigned long ConnectKeyPress(void* widget, KeyHandler handler, void* data) {
    static auto f =
        Symbol<unsigned long (*)(void*, const char*, void*, void*, void*, int)>("g_signal_connect_data");
    return f && widget ? f(widget, "key-press-event", reinterpret_cast<void*>(handler), data, nullptr, 0) : 0;
}
// The keyval of a GdkEventKey (GTK 3's public layout: type, window,
// send_event, time, state, keyval).
struct EventKey {
    int type;
    void* window;
    signed char sendEvent;
    unsigned time;
    unsigned state;
    unsigned keyval;
};
inline unsigned KeyvalOf(void* event) {
    return event ? static_cast<EventKey*>(event)->keyval : 0;
}
inline void AddStyleClass(void* widget, const char* name) {
    static auto context = Symbol<void* (*)(void*)>("gtk_widget_get_style_context");
    static auto add = Symbol<void (*)(void*, const char*)>("gtk_style_context_add_class");
    if (widget && context && add)
        add(context(widget), name);
}
} // namespace lvxui::gtk
