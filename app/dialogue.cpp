// The dialogue loop.
#include "app/dialogue.hpp"

#include <string>

#include "console/colours.hpp"
#include "console/console.hpp"
#include "console/number_read.hpp"
#include "horizon/altitude_azimuth.hpp"
#include "horizon/equatorial_input.hpp"
#include "numeric/faults.hpp"
#include "planets/heliocentric.hpp"
#include "planets/planet_menu.hpp"
#include "planets/planet_ra_dec.hpp"
#include "state/record_fields.hpp"
#include "timescales/julian_day.hpp"
#include "timescales/sidereal_time.hpp"
#include "timescales/universal_time.hpp"

namespace varnosk::app {

namespace {

using state::Field;

// Runs the interactive calculator as a loop of passes over one DialogueState. Within a pass the
// stages hand their values on through that state, and the mode answer picks the branch in the
// middle. An arithmetic fault ends only its own pass, so the do-again question is reached either
// way.
constexpr console::Question mode_question{
    "     do you want (1)= ra/dec for a planet or (2)=altaz for known ra/dec\r\n",
    Field::mode_choice};
// Its answer is no field of the record: it decides whether another pass follows.
constexpr console::Question again_question{"      do again? 1=y 2=n\r\n"};

void start_up() {
    console::set_colour(console::colour::green);
    console::write_stdout("\n");
    console::write_stdout("\n");
    console::say("VARNOSK 2.0\r\n");
    console::say("           a calculator for naked-eye astronomy\r\n");
}

// The order matters twice: the stages share nothing but the state, and RecordsDevice drops a field
// that comes after a later one of the record.
void run_stages(DialogueState& state) {
    timescales::universal_time_stage(state);
    timescales::julian_day_stage(state);
    timescales::sidereal_time_stage(state);
    if (choose_mode(state) == Path::typed) {
        horizon::enter_equatorial_position(state);
        horizon::equatorial_to_decimal(state);
        horizon::keep_decimal_position(state);
    } else {
        planets::choose_planet(state);
        planets::compute_heliocentric_positions(state);
        planets::compute_planet_ra_dec(state);
        horizon::equatorial_to_decimal(state);
    }
    horizon::horizon_from_equatorial(state);
}

}  // namespace

Path choose_mode(DialogueState& state) {
    console::say(mode_question);
    console::ask(mode_question, state.mode_choice);
    return state.mode_choice == 2 ? Path::typed : Path::planet;
}

bool ask_again(DialogueState& state) {
    console::set_colour(console::colour::light_grey);
    // The pass is closed before the question is asked, so its answer belongs to no record. A pass
    // cut short by a fault is closed here too, since run_pass returns normally.
    console::end_pass();
    console::say(again_question);
    const console::ReadResult result = console::ask(again_question, state.again_choice);
    return result == console::ReadResult::stored && state.again_choice == 1;
}

void run_pass(DialogueState& state) {
    console::begin_pass();
    try {
        run_stages(state);
    } catch (const numeric::ArithmeticFault& fault) {
        // The fault's kind must be kept while the pass is still open, because RecordsDevice
        // ignores values outside a pass.
        console::keep(numeric::fault_kind_name(fault.kind()), Field::fault);
        console::write_stderr(fault.report() + "\n");
    }
}

int run_dialogue(DialogueState& state) {
    start_up();
    do {
        run_pass(state);
    } while (ask_again(state));
    console::clear_screen();
    console::active_console().device().finish();
    return 0;
}

}  // namespace varnosk::app
