// Event kinds a host subscribes controls with, the events reported to its
// IHostEventSink, and the records reached through an event's extra value.
#pragma once

#include <windows.h>

#include <cstddef>

#include "kvQtProxyInterfaces.h"

// ---------------------------------------------------------------- event kinds
inline constexpr GUID CheckBoxKind = ::winplat::GuidFromString("FA239074-F392-445B-BE4F-34F699019E36");
// SliderKindA and SliderKindB are different GUIDs, so a comparison with one never matches the
// other; code that treats both alike must test for both.
inline constexpr GUID SliderKindA = ::winplat::GuidFromString("721549D0-CBC3-4463-AE38-D94603855F74");
inline constexpr GUID SliderKindB = ::winplat::GuidFromString("6DB7CE33-B310-4452-8D60-4F8468EC41C6");
inline constexpr GUID ListWidgetKind = ::winplat::GuidFromString("D9A3AEFE-5162-4959-83CB-5B1128B623F8");
inline constexpr GUID TableWidgetKind = ::winplat::GuidFromString("34F93873-9998-4D8E-949D-F14E77C8D99D");
inline constexpr GUID TreeWidgetKind = ::winplat::GuidFromString("30231B36-5FE7-4AF4-A1CB-8A13BAB91BC1");
inline constexpr GUID HeaderViewKind = ::winplat::GuidFromString("5213CE4F-6802-4F1E-9907-AA28925274F6");
inline constexpr GUID ComboBoxKind = ::winplat::GuidFromString("0798353A-04EB-42E7-B0D4-C0437FD7936B");
inline constexpr GUID ToolButtonKind = ::winplat::GuidFromString("FE077305-1C3C-44D9-88BD-79EFA46A5C1E");
inline constexpr GUID TabWidgetKind = ::winplat::GuidFromString("B83C4F79-32FC-4080-BEEE-241585B23EF6");
inline constexpr GUID SpinBoxKind = ::winplat::GuidFromString("985CB441-99B9-4ED1-8AC5-980B1E663102");
inline constexpr GUID DoubleSpinBoxKind = ::winplat::GuidFromString("AA482B65-79D6-46AD-A57D-99E254CD5AD8");
inline constexpr GUID DateTimeEditKind = ::winplat::GuidFromString("5EEC2838-25F0-44A3-B842-AC98F3C7EACB");
inline constexpr GUID CalendarWidgetKind = ::winplat::GuidFromString("91B3F7CA-6FB2-4D2F-A064-66B0C39C246E");

// ---------------------------------------------------------------- events
inline constexpr GUID CheckStateChangedEvent = ::winplat::GuidFromString("8AE8E002-C8AA-44D3-95E1-189E2BBC34A6");
inline constexpr GUID SliderValueChangedEvent = ::winplat::GuidFromString("E6B9203F-2507-453E-82F7-BF36CA29DF8D");
// The extra value is the double-click number itself, not an address: HostEventSink::OnEvent casts
// it straight to int, so an extra of 1 is stored as doubleClick 1 and must never be dereferenced.
inline constexpr GUID ListItemClickedEvent = ::winplat::GuidFromString("17A74BD7-9283-40DC-909D-7505CBCE50D5");
// Here and for TreeItemClickedEvent, HostEventSink reads a non-zero extra as the address of an
// ItemClickInfo. With an extra of 0 it keeps the event but leaves column empty and doubleClick at
// -1.
inline constexpr GUID TableCellClickedEvent = ::winplat::GuidFromString("C824B277-414C-4CA7-99BA-2B432359056E");
inline constexpr GUID TreeItemClickedEvent = ::winplat::GuidFromString("B823ABBF-BB19-464C-8F9D-90F5B524AA53");
// HostEventSink reads no record for this event: extra is stored as a plain number, and doubleClick
// and vertical stay -1.
inline constexpr GUID TreeItemExpandedEvent = ::winplat::GuidFromString("C7C08E96-50DA-49BC-81DC-18F67353A9D0");
inline constexpr GUID TreeItemCollapsedEvent = ::winplat::GuidFromString("2CD27E46-2829-4360-9BB5-0B1328F16F51");
// A non-zero extra is the address of a SectionClickInfo, a different layout from ItemClickInfo, so
// eventId must be checked before the cast.
inline constexpr GUID HeaderSectionClickedEvent = ::winplat::GuidFromString("C24FFEA1-2863-49FC-A3F7-92E2C1FA848D");
inline constexpr GUID ComboItemActivatedEvent = ::winplat::GuidFromString("27DCD44E-B772-4807-B00B-3387F950E0B0");
inline constexpr GUID ComboDropDownOpenEvent = ::winplat::GuidFromString("A1F0A082-B1C6-441B-902D-6D3C47CFE521");
inline constexpr GUID ComboDropDownCloseEvent = ::winplat::GuidFromString("9B1A3337-8EA2-40EA-9AC6-4A9243120F9A");
inline constexpr GUID ToolButtonClickedEvent = ::winplat::GuidFromString("59944164-1F90-483A-B42B-9E610CAE4E5C");
inline constexpr GUID TabClickedEvent = ::winplat::GuidFromString("C774C77A-64E3-4B7B-868A-959AD24887C5");
inline constexpr GUID ValueChangedEvent = ::winplat::GuidFromString("A4C2CCF1-22A8-4C30-B6F0-A4659AD2D4D7");
inline constexpr GUID CalendarSelectionChangedEvent =
    ::winplat::GuidFromString("60AE2FB6-5569-48A9-BFDA-238CA554A287");

// ---------------------------------------------------------------- records
// Behind the extra value of a table cell or tree item click; valid during the call only.
struct ItemClickInfo {
    // A sink that keeps the column needs its own VariantCopy, as HostEventSink makes through
    // CComVariant; a bytewise copy would share a string or object the sink holds no reference to.
    VARIANT column;    // identifier of the clicked column
    BYTE doubleClick;  // 0 click, 1 double click
};
// A VARIANT takes 24 bytes in a 64-bit build (8 for the type and reserved words, 16 for the union)
// but 16 in a 32-bit one, where this assertion stops compilation.
static_assert(offsetof(ItemClickInfo, column) == 0 && offsetof(ItemClickInfo, doubleClick) == 24);

// Behind the extra value of a header section click; valid during the call only.
struct SectionClickInfo {
    BYTE doubleClick;  // 0 pressed, 1 double-clicked
    BYTE vertical;     // 1 vertical header, 0 horizontal header
    // Fills bytes 2 and 3, so that ownerKind starts on the 4-byte boundary a GUID needs without
    // hidden padding.
    BYTE reserved[2];
    // HostEventSink does not copy this field into HostEvent; a sink that needs it must read it
    // during the call.
    GUID ownerKind;  // always TableWidgetKind
};
// 1 + 1 + 2 bytes put the GUID at 4, and its 16 bytes end the record at 20.
static_assert(sizeof(SectionClickInfo) == 20 && offsetof(SectionClickInfo, ownerKind) == 4);
