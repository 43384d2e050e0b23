// The driver's environment operations: opening with the start-up settings,
// the pricing setting, and closing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "lp_data.h"
#include "solver_calls.h"
#include "unit_support.h"

namespace {

using unit::fatal_output;
using unit::quiet_output;

// Runs action with the current directory set to a scratch directory.
std::string in_scratch_directory(unit::ScratchDir& dir, const std::function<std::string()>& action) {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.dir());
    std::string out = action();
    std::filesystem::current_path(previous);
    return out;
}

TEST(OpenSolver, OpensAttachesTheLogAndMakesTheSettings) {
    unit::ScratchDir dir;
    unit::write_file(dir.file("MyCplexLog.txt"), "from an earlier run\n");
    solver_env env = nullptr;
    std::string out = in_scratch_directory(dir, [&] { return quiet_output([&] { open_solver(&env); }); });
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(out, "** Cplex initialization completed **\n");
    // The log of the current directory is emptied at every start.
    EXPECT_EQ(unit::read_file(dir.file("MyCplexLog.txt")), "");

    // An environment given on entry is kept: no second one is opened.
    solver_env given = env;
    in_scratch_directory(dir, [&] { return quiet_output([&] { open_solver(&env); }); });
    EXPECT_EQ(env, given);
    close_solver(env, nullptr);
}

class EnvironmentCalls : public unit::SolverFixture {};

TEST_F(EnvironmentCalls, RefusedPricingMethodIsReportedAndTheRunGoesOn) {
    EXPECT_EQ(quiet_output([&] { set_pricing_method(env, 0); }), "");
    EXPECT_EQ(quiet_output([&] { set_pricing_method(env, 99); }),
              "Couldn't set pricing method. error = " + std::to_string(solver_err_parameter_value) + ".\n");
}

TEST_F(EnvironmentCalls, CloseSolver) {
    // Null handles: nothing to free or close, nothing printed.
    EXPECT_EQ(quiet_output([&] { close_solver(nullptr, nullptr); }), "");
    // A problem that cannot be freed ends the run before the environment is closed.
    solver_problem p = new_problem();
    EXPECT_EQ(fatal_output([&] { close_solver(nullptr, p); }),
              "CPXfreeprob failed, error code " + std::to_string(solver_err_no_environment) + ".\n");
    // Problem and environment released; the fixture must not release them again.
    solver_env own = solver_open_env(nullptr);
    int status = 0;
    solver_problem q = solver_create_problem(own, &status, "FbaProblem");
    EXPECT_EQ(quiet_output([&] { close_solver(own, q); }), "");
}

}  // namespace
