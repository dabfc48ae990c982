/* Shared between the message-box probe and its hook DLL. */
#ifndef WINBEDHOOK_H
#define WINBEDHOOK_H

#define WINBED_QUERY_MESSAGE L"WinBedQueryMessageBoxIcon"
#define WINBED_ICON_PROPERTY L"WinBedMessageBoxIcon"

/* Values of the property; 0 means "not answered yet". */
enum
{
    WINBED_ICON_NONE = 1,
    WINBED_ICON_ERROR,
    WINBED_ICON_INFORMATION,
    WINBED_ICON_WARNING,
    WINBED_ICON_QUESTION,
    WINBED_ICON_OTHER
};

#endif
