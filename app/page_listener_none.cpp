// A system without a page: nobody is told what each pass found.
#include "app/announcing_device.hpp"

namespace varnosk::app {

namespace {

class NoListener final : public PassListener {
  public:
    void pass_begins() override {}
    void result(std::string_view /*field*/, std::string_view /*text*/) override {}
    void pass_ends() override {}
};

}  // namespace

std::unique_ptr<PassListener> page_listener() {
    return std::make_unique<NoListener>();
}

}  // namespace varnosk::app
