#include "dialogs/saveprogf_form.h"

namespace dialogs {

namespace {

using enum forms::TControlKind;

constexpr forms::TControlDef Controls[] = {
    {.Kind = Bevel, .Name = u"Bevel1", .Bounds = {3, 2, 382, 30}},
    {.Kind = Label, .Name = u"Label1", .Bounds = {8, 8, 19, 14}, .Caption = u"0%"},
    {.Kind = Label, .Name = u"Label2", .Bounds = {348, 8, 33, 14}, .Caption = u"100%"},
    // A smooth bar from 0 to 100, moved one step at a time.
    // The labels beside it mark the ends of its scale; they do not name it.
    {.Kind = ProgressBar, .Name = u"ProgBar", .Bounds = {33, 8, 309, 17}, .TabOrder = 0, .Max = 100,
     .AccessibleName = u"Progress"},
    // No modal result of its own: its handler decides.
    {.Kind = Button, .Name = u"CancelBtn", .Bounds = {157, 38, 75, 25}, .Caption = u"&Cancel", .TabOrder = 1},
};

} // namespace

constexpr forms::TFormDef SaveProgFormDefinition{
    .Name = u"SaveProgForm",
    .Caption = u"Save....",
    .ClientWidth = 389,
    .ClientHeight = 70,
    .Position = forms::TPosition::OwnerFormCenter,
    .DoubleBuffered = true,
    .Controls = Controls,
};

} // namespace dialogs
