#pragma once

#include <cstdint>
#include <string_view>

#include "authoring/publishing/internetfilebuilder.h"

class QLineEdit;

namespace orv::mainwindow {

// The Publish panel's Text1 as the status line of the publishing builds:
// texts shown at once (with a turn of the event loop, so the window repaints
// while a build runs), failures on their red background.
class PublishStatus final : public publishing::StatusBox {
public:
    explicit PublishStatus(QLineEdit& box) : box_(box) {}
    void setText(std::string_view utf8) override;
    void setBackColour(std::int32_t bgr) override;
    void refresh() override;

private:
    QLineEdit& box_;
};

}  // namespace orv::mainwindow
