// Escaping of the setting values and track fields that the published texts
// carry, so that user text can never end an attribute, a string or an element.
#pragma once
#include "platform/core/afx.h"

// Appends text for an HTML attribute value or element content: '"', '<' and
// '>' always become references; '&' does unless it already starts a character
// reference ("&amp;", "&#39;", "&#x27;"), so text that was written with
// references keeps its meaning. Other characters are copied unchanged.
void AppendHtmlEscaped(CString& out, const CString& text);
CString HtmlEscape(const CString& text);

// Appends text for the inside of a double-quoted CSS string in a style
// element: quotes, backslashes, line breaks and angle brackets become CSS
// escapes, so the string cannot end early and "</style>" cannot appear.
void AppendCssStringEscaped(CString& out, const CString& text);
