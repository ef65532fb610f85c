/*
 * Describes the save dialog as constant data: a table of controls and a form definition that
 * refers to it. The TSaveForm constructor hands the definition to its base class, then finds the
 * controls by name to attach their handlers.
 */
#include "dialogs/savef_form.h"

#include "platform/forms/form.h"

namespace dialogs {

namespace {

using enum forms::TControlKind;

// The TSaveForm constructor looks up ADSNameLB, NameEd, FolderEd, FolderBtn and SaveBtn by these
// names, so a rename has to be made in both places. Execute replaces the caption of ADSNameLB
// before the dialog shows.
constexpr forms::TControlDef Controls[] = {
    {.Kind = Bevel, .Name = u"Bevel1", .Bounds = {3, 2, 398, 26}},
    {.Kind = Label, .Name = u"ADSNameLB", .Bounds = {8, 8, 386, 14}, .Caption = u"ADSName"},
    {.Kind = Bevel, .Name = u"Bevel2", .Bounds = {3, 28, 398, 58}},
    {.Kind = Label, .Name = u"Label1", .Bounds = {8, 37, 54, 14}, .Caption = u"savename",
     .FocusControl = u"NameEd"},
    {.Kind = Label, .Name = u"Label2", .Bounds = {8, 62, 55, 14}, .Caption = u"savefolder",
     .FocusControl = u"FolderEd"},
    {.Kind = Edit, .Name = u"NameEd", .Bounds = {68, 34, 326, 22}, .TabOrder = 0},
    {.Kind = Edit, .Name = u"FolderEd", .Bounds = {69, 59, 267, 22}, .TabOrder = 1},
    {.Kind = Button, .Name = u"FolderBtn", .Bounds = {340, 58, 54, 25}, .Caption = u"&Folder", .TabOrder = 2},
    // No modal result of its own: its handler asks before replacing a file.
    {.Kind = Button, .Name = u"SaveBtn", .Bounds = {75, 92, 75, 25}, .Caption = u"&Save", .TabOrder = 3,
     .Default = true},
    {.Kind = Button, .Name = u"CancelBtn", .Bounds = {256, 92, 75, 25}, .Caption = u"&Cancel", .TabOrder = 4,
     .ModalResult = forms::mrCancel},
};

} // namespace

// The extern declaration in the header gives this external linkage; a constexpr variable without
// one would be local to this file, and savef.cpp could not link to it.
constexpr forms::TFormDef SaveFormDefinition{
    .Name = u"SaveForm",
    .Caption = u"Save alternate data stream",
    .ClientWidth = 406,
    .ClientHeight = 123,
    .Position = forms::TPosition::OwnerFormCenter,
    .Controls = Controls,
};

} // namespace dialogs
