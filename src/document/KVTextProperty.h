#pragma once
// What this program keeps in QTextFormat beyond Qt's own properties, and the
// object types of its inline text objects.

#include <QTextFormat>

namespace KVTextProperty {

enum : int {
    // Field markers (begin marker carries the field; the end marker only closes it).
    FieldKind = QTextFormat::UserProperty + 1, // KVFieldKind
    FieldName,
    ChoiceAlternatives, // the comma list of a choice text
    // Text fields computed while painting.
    TextFieldName,
    CheckBoxSource,
    CheckBoxState,
    // Paragraphs.
    ParagraphStyle,
    KeepWithNext,
    KeepTogether,
    PageBreakBefore,
    BorderBottom, // width of a rule below the paragraph, twips
    // Characters.
    CharacterStyle,
    // Table cells: the height of the cell's row and what the layout added to reach it.
    RowHeight,
    RowHeightExact,
    RowHeightExtraTop,
    RowHeightExtraBottom,
    // Lists: the KVListKind and start number. Qt paints the markers it can;
    // dashes and numbers that do not start at 1 are painted by KVListMarkers.
    ListKind,
    ListStart,
    // Paragraphs: the fill character of each tab stop (see KVTabStop).
    TabLeaders,
};

} // namespace KVTextProperty

namespace KVTextObjectType {

enum : int {
    FieldBegin = QTextFormat::UserObject + 1,
    FieldEnd,
    TextField,
};

} // namespace KVTextObjectType

// The kinds of marked ranges: data fields are filled by the merge, form fields
// by the user on screen, choice texts offer alternatives to their visible text.
enum class KVFieldKind { Data = 1, Form = 2, Choice = 3 };

// Which pages a header or footer range is printed on.
enum class KVPageRange { AllPages, FirstPage, OtherPages };

// Where a page is painted: markers, the address window and the regulation note
// appear only on screen.
enum class KVPaintTarget { Screen, Printer, Pdf };
