// A non-visual part of a form (the folder browser): a member of its form,
// so destroyed with it, and found through it by name.
#pragma once

#include <string>
#include <string_view>

namespace forms {

class TForm;

class TComponent {
public:
    // Registered with `owner` for FindComponent while it lives.
    TComponent(TForm& owner, std::u16string_view name);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TForm& Owner() const { return owner_; }
    std::u16string_view Name() const { return name_; }

private:
    TForm& owner_;
    std::u16string name_;
};

} // namespace forms
