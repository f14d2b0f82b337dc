/*
 * Drives the free camera and the placement tool through camera_update with built key arrays, and
 * through camera_mouse_look, camera_toggle and the two log functions. It checks the globals
 * free_camera and placement_tool afterwards. The fixture resets both globals to a start pose
 * looking along +z with right along -x. Table tests call SetUp again for each row so every row
 * starts from that pose. The expected values show a speed of 10 units per second (50 with left
 * Shift) times dt. Movement uses the vectors left by the previous update, and each update clamps
 * pitch and recomputes the vectors and the tool's position.
 */
#include "shell/camera.h"
#include "support/support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// The camera as start-up leaves it, and the tool at its start values.
class Camera : public ::testing::Test {
protected:
    static void SetUpTestSuite() { log_capture_install(); }
    void SetUp() override
    {
        log_capture_clear();
        free_camera = {};
        free_camera.eye = vec3(0, 0, 0);
        free_camera.centre = vec3(0, 0, 1);
        free_camera.forward = vec3(0, 0, 1);
        free_camera.right = vec3(-1, 0, 0);
        // The tool starts at the origin with yaw 0 and scale 1, held 5 units ahead.
        placement_tool = {{vec3(0, 0, 0), 0.0f, 1.0f}, 5.0f};
    }

    // One update with these keys held.
    static void update(std::initializer_list<int> held, float dt)
    {
        // One byte per SDL key symbol up to SDLK_LAST, where 1 means the key is held.
        std::vector<uint8_t> keys(SDLK_LAST, 0);
        for (int key : held)
            keys[key] = 1;
        camera_update(keys.data(), dt);
    }
};

void expect_vec(vec3 actual, vec3 expected, float tolerance = 0.0f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST_F(Camera, LogLinesBeforeTheFirstUpdateShowTheStartValues)
{
    camera_log();
    tool_log();
    ASSERT_EQ(log_capture_lines().size(), 2u);
    EXPECT_EQ(log_without_time(log_capture_lines()[0]),
              "[]: user camera  vec3(0.000000f, 0.000000f, 0.000000f), "
              "vec3(0.000000f, 0.000000f, 1.000000f)");
    EXPECT_EQ(log_without_time(log_capture_lines()[1]),
              "[]: user pos\n{vec3(0.000000f, 0.000000f, 0.000000f), 0.000000f, 1.000000f}, ");
}

TEST_F(Camera, StartPoseGivesTheStartVectorsAndPutsTheToolFiveUnitsAhead)
{
    // Only the position is set. The update derives the eye from it and the centre one unit along
    // forward.
    free_camera.position = vec3(1, 2, 3);
    update({}, 0.016f);
    expect_vec(free_camera.forward, vec3(0, 0, 1));
    expect_vec(free_camera.right, vec3(-1, 0, 0));
    expect_vec(free_camera.eye, vec3(1, 2, 3));
    expect_vec(free_camera.centre, vec3(1, 2, 4));
    expect_vec(placement_tool.place.position, vec3(1, 2, 8));

    camera_log();
    EXPECT_EQ(log_without_time(log_capture_lines().at(0)),
              "[]: user camera  vec3(1.000000f, 2.000000f, 3.000000f), "
              "vec3(0.000000f, 0.000000f, 1.000000f)");
}

TEST_F(Camera, HeldKeysMoveByTheLastFrameDuration)
{
    struct move_case {
        std::initializer_list<int> keys;
        float dt;
        vec3 position;
    };
    // At yaw 0 the right vector is -x, so A moves toward +x and D toward -x. Opposite keys cancel.
    const move_case cases[] = {
        {{SDLK_w}, 0.5f, vec3(0, 0, 5)},
        {{SDLK_w, SDLK_LSHIFT}, 0.5f, vec3(0, 0, 25)},
        {{SDLK_w, SDLK_RSHIFT}, 0.5f, vec3(0, 0, 5)},   // only the left Shift is fast
        {{SDLK_s}, 0.5f, vec3(0, 0, -5)},
        {{SDLK_a}, 0.5f, vec3(5, 0, 0)},                // right is -x at yaw 0
        {{SDLK_d}, 0.5f, vec3(-5, 0, 0)},
        {{SDLK_w, SDLK_s, SDLK_a, SDLK_d}, 0.25f, vec3(0, 0, 0)},
        {{SDLK_w, SDLK_d, SDLK_LSHIFT}, 0.0f, vec3(0, 0, 0)},   // the first frame's dt is 0
    };
    for (const move_case &c : cases) {
        SetUp();
        update(c.keys, c.dt);
        expect_vec(free_camera.position, c.position, 1e-6f);
        expect_vec(free_camera.eye, c.position, 1e-6f);
    }
}

TEST_F(Camera, MovementUsesTheVectorsOfThePreviousUpdate)
{
    // Mouse x counts turn yaw by -0.005 each, so -314 gives +1.57.
    camera_mouse_look(-314, 0);  // yaw +1.57: this frame still flies along +z
    update({SDLK_w}, 1.0f);
    // The move used the forward vector from before the turn, +z times 10 units per second for 1 s.
    expect_vec(free_camera.position, vec3(0, 0, 10));
    expect_vec(free_camera.forward, vec3(sinf(1.57f), 0, cosf(1.57f)), 1e-6f);
}

TEST_F(Camera, ToolKeysTurnAndScaleWithoutLimit)
{
    // Q turns -90 degrees per second and E turns +90, so -90 + 5 * 90 = 360. Pressing both
    // cancels, and Shift makes no difference.
    update({SDLK_q}, 1.0f);
    EXPECT_EQ(placement_tool.place.yaw, -90.0f);
    update({SDLK_e}, 5.0f);
    EXPECT_EQ(placement_tool.place.yaw, 360.0f);
    update({SDLK_q, SDLK_e, SDLK_LSHIFT}, 3.0f);
    EXPECT_EQ(placement_tool.place.yaw, 360.0f);

    // R adds 0.4 per second, so the scale goes from 1 to 1.4. F for 6 s takes off 2.4, which
    // leaves a negative scale, since there is no lower bound.
    update({SDLK_r}, 1.0f);
    EXPECT_FLOAT_EQ(placement_tool.place.scale, 1.4f);
    update({SDLK_f}, 6.0f);
    EXPECT_LT(placement_tool.place.scale, 0.0f);
    expect_vec(free_camera.position, vec3(0, 0, 0));  // tool keys leave the camera alone

    tool_log();
    EXPECT_NE(log_capture_lines().at(0).find("f), 360.000000f, "), std::string::npos);
}

TEST_F(Camera, MouseLookTurnsAndTheUpdateClampsPitchAtPi)
{
    // y counts turn pitch by -0.005 each, so -100 gives +0.5.
    camera_mouse_look(100, -100);
    EXPECT_FLOAT_EQ(free_camera.yaw, -0.5f);
    EXPECT_FLOAT_EQ(free_camera.pitch, 0.5f);

    free_camera.yaw = 0.0f;
    free_camera.pitch = 0.0f;
    // Seven moves of 100 take pitch to -3.5 rad. The clamp to plus or minus pi only happens in the
    // update.
    for (int i = 0; i < 7; i++)
        camera_mouse_look(0, 100);
    EXPECT_FLOAT_EQ(free_camera.pitch, -3.5f);  // not clamped until the update
    update({}, 0.0f);
    EXPECT_EQ(free_camera.pitch, -3.1415927f);
    // Past the vertical the view comes back to the horizon on the same side.
    EXPECT_NEAR(free_camera.forward.y, 8.742278e-08f, 1e-13f);
    EXPECT_NEAR(free_camera.forward.z, 1.0f, 1e-6f);

    free_camera.pitch = 10.0f;
    update({}, 0.0f);
    EXPECT_EQ(free_camera.pitch, 3.1415927f);
}

TEST_F(Camera, ToggleFlipsEnabled)
{
    camera_toggle();
    EXPECT_TRUE(free_camera.enabled);
    camera_toggle();
    EXPECT_FALSE(free_camera.enabled);
}

TEST_F(Camera, LookingStraightUpOrDownKeepsAFiniteHorizontalRight)
{
    // These are plus and minus pi/2 in float, where forward.y comes out exactly plus or minus 1.
    for (float pitch : {1.5707964f, -1.5707964f}) {
        for (float yaw : {0.0f, 0.7f, -2.0f}) {
            SetUp();
            free_camera.pitch = pitch;
            free_camera.yaw = yaw;
            update({}, 0.0f);
            ASSERT_EQ(fabsf(free_camera.forward.y), 1.0f) << "the view is vertical";
            ASSERT_TRUE(finite(free_camera.right)) << pitch << " " << yaw;
            // The right vector depends only on yaw: (-cos yaw, 0, sin yaw).
            expect_vec(free_camera.right, vec3(-cosf(yaw), 0, sinf(yaw)), 1e-6f);

            // A nearly vertical view has the same right: no jump at the vertical.
            free_camera.pitch = pitch > 0 ? 1.56f : -1.56f;
            update({}, 0.0f);
            expect_vec(free_camera.right, vec3(-cosf(yaw), 0, sinf(yaw)), 1e-5f);

            // Strafing while looking straight up stays finite and horizontal.
            free_camera.pitch = pitch;
            update({}, 0.0f);
            // Strafing follows the horizontal right vector, so y stays at exactly 0.
            update({SDLK_d}, 1.0f);
            EXPECT_TRUE(finite(free_camera.position));
            EXPECT_EQ(free_camera.position.y, 0.0f);
            EXPECT_TRUE(finite(placement_tool.place.position));
        }
    }
}
