#pragma once

// What the settings tables' rows share: how a window shows a setting, and two helpers for
// expanding a table where a plain X-macro falls short.
//
// A `panel` or `popover` column is one of
//   flag(property, setter)    a bool property, and a setter that stores the value as given;
//   choice(property, setter)  the raw value of an enumeration as a string property, and a
//                             setter that stores the case a raw value names and ignores
//                             any other text;
//   readFlag(property)        a bool property whose setter is the window's own, since it
//                             does more than store the value;
//   own                       shown by the window's own code, under names of its own;
//   none                      not shown as a property.

// For a column written `kind(arguments…)`, expands to `prefix##kind(arguments…, extra…)`:
// the row's name, which the column does not repeat, reaches the expansion as `extra`.
#define TAVRILUNE_SETTING_COLUMN(prefix, column, ...)                                                                  \
    TAVRILUNE_SETTING_COLUMN_SPLIT(prefix, TAVRILUNE_SETTING_KIND_##column, __VA_ARGS__)
#define TAVRILUNE_SETTING_COLUMN_SPLIT(prefix, ...) TAVRILUNE_SETTING_COLUMN_CALL(prefix, __VA_ARGS__)
#define TAVRILUNE_SETTING_COLUMN_CALL(prefix, kind, ...) prefix##kind(__VA_ARGS__)
#define TAVRILUNE_SETTING_KIND_flag(property, setter) flag, property, setter
#define TAVRILUNE_SETTING_KIND_choice(property, setter) choice, property, setter
#define TAVRILUNE_SETTING_KIND_readFlag(property) readFlag, property
#define TAVRILUNE_SETTING_KIND_own own
#define TAVRILUNE_SETTING_KIND_none none

// What a panel or popover column adds to a window's QObject: the property, announced by
// `notify`, and the reader and setter it names. moc expands these, so the properties and
// setters are as literal to it as hand-written ones; the window defines the functions.
#define TAVRILUNE_SETTING_PROPERTY(column, notify) TAVRILUNE_SETTING_COLUMN(TAVRILUNE_SETTING_PROPERTY_, column, notify)
#define TAVRILUNE_SETTING_PROPERTY_flag(property, setter, notify)                                                      \
    Q_PROPERTY(bool property READ property NOTIFY notify FINAL)
#define TAVRILUNE_SETTING_PROPERTY_choice(property, setter, notify)                                                    \
    Q_PROPERTY(QString property READ property NOTIFY notify FINAL)
#define TAVRILUNE_SETTING_PROPERTY_readFlag(property, notify)                                                          \
    Q_PROPERTY(bool property READ property NOTIFY notify FINAL)
#define TAVRILUNE_SETTING_PROPERTY_own(notify)
#define TAVRILUNE_SETTING_PROPERTY_none(notify)
#define TAVRILUNE_SETTING_ACCESSORS(column) TAVRILUNE_SETTING_ACCESSORS_##column
#define TAVRILUNE_SETTING_ACCESSORS_flag(property, setter)                                                             \
    bool property() const;                                                                                             \
    Q_INVOKABLE void setter(bool value);
#define TAVRILUNE_SETTING_ACCESSORS_choice(property, setter)                                                           \
    QString property() const;                                                                                          \
    Q_INVOKABLE void setter(const QString& value);
#define TAVRILUNE_SETTING_ACCESSORS_readFlag(property) bool property() const;
#define TAVRILUNE_SETTING_ACCESSORS_own
#define TAVRILUNE_SETTING_ACCESSORS_none

// A list whose rows each expand to `, item`, without its first comma: a parameter list
// or an initialiser list in the order of the rows.
#define TAVRILUNE_SETTING_LIST(...) TAVRILUNE_SETTING_LIST_TAIL(__VA_ARGS__)
#define TAVRILUNE_SETTING_LIST_TAIL(first, ...) __VA_ARGS__
