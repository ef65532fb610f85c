#include "app/adsf_form.h"

namespace app {

namespace {

using enum forms::TControlKind;

constexpr forms::TControlDef Controls[] = {
    // Long text is clipped: the label does not size itself.
    {.Kind = Label, .Name = u"TrgLB", .Bounds = {8, 8, 317, 18}, .Caption = u"drop any file"},
    // The label above it shows the dropped path, so it is named on its own.
    {.Kind = ListBox, .Name = u"ADSLBox", .Bounds = {3, 32, 328, 204}, .TabOrder = 0, .ItemHeight = 14,
     .AccessibleName = u"Streams"},
    {.Kind = CheckBox, .Name = u"UseAPICBox", .Bounds = {8, 244, 159, 17}, .Caption = u"Use FindXXXStreamW API",
     .TabOrder = 1},
    {.Kind = Button, .Name = u"MakeBtn", .Bounds = {203, 242, 122, 19}, .Caption = u"Make test datafile",
     .TabOrder = 2},
    {.Kind = StatusBar, .Name = u"StsBar", .Bounds = {0, 267, 333, 19}},
};

} // namespace

constexpr forms::TFormDef ADSFormDefinition{
    .Name = u"ADSForm",
    .Caption = u"Velmora",
    .ClientWidth = 333,
    .ClientHeight = 286,
    .Position = forms::TPosition::ScreenCenter,
    .Controls = Controls,
};

} // namespace app
