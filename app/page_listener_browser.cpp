// The browser's page, told what each pass found.
#include "app/announcing_device.hpp"
#include "platform/page_host.hpp"

namespace varnosk::app {

namespace {

// Hands the start, the results and the end of each pass straight on to the page host, keeping no
// state; page_listener gives its caller a new listener to own.
class PageListener final : public PassListener {
  public:
    void pass_begins() override { platform::page::announce_pass(platform::page::PassMark::begins); }
    void result(std::string_view field, std::string_view text) override {
        platform::page::announce_result(field, text);
    }
    void pass_ends() override { platform::page::announce_pass(platform::page::PassMark::ends); }
};

}  // namespace

std::unique_ptr<PassListener> page_listener() {
    return std::make_unique<PageListener>();
}

}  // namespace varnosk::app
