// The free-fly camera's input and the placement tool.
//
// Owns: placement_tool. Moves free_camera, which the scene owns.
// Depends on: scene state, the base library's log, SDL key symbols.
// Threads: main thread only.
#include "shell/camera.h"

#include "base/system.h"

#include <SDL.h>

#include <cmath>

placement_tool_record placement_tool = {{vec3(0.0f, 0.0f, 0.0f), 0.0f, 1.0f}, 5.0f};

namespace {

const float look_rate = 0.005f;    // radians per pixel
const float fly_speed = 10.0f;     // units per second
const float fast_speed = 50.0f;    // with Left Shift held
const float turn_rate = 90.0f;     // tool degrees per second
const float scale_rate = 0.4f;     // tool scale per second
const float pitch_limit = 3.1415927f;

// The view tilts by |sin pitch| and its horizontal part shrinks by
// 1 - |sin pitch| (not cos pitch), so it comes back to the horizon at pi.
vec3 forward_from(float pitch, float yaw)
{
    float s = sinf(pitch);
    float a = fabsf(s);
    float sy = sinf(yaw);
    float cy = cosf(yaw);
    double h = 1.0 - (double)a;
    float fx = (float)(sy * h);
    float fz = (float)(cy * h);
    return vec3_normalise(vec3(fx, s, fz));
}

// Forward crossed with up, unit length. Looking straight up or down leaves
// no horizontal part to cross; the horizontal right of the yaw alone is the
// limit of the formula as the view approaches the vertical.
vec3 right_from(vec3 forward, float yaw)
{
    vec3 right(-forward.z, 0.0f, forward.x);
    if (right.x == 0.0f && right.z == 0.0f)
        right = vec3(-cosf(yaw), 0.0f, sinf(yaw));
    return vec3_normalise(right);
}

}  // namespace

void camera_mouse_look(int16_t xrel, int16_t yrel)
{
    free_camera.yaw = free_camera.yaw - (float)xrel * look_rate;
    free_camera.pitch = free_camera.pitch - (float)yrel * look_rate;
}

void camera_toggle() { free_camera.enabled = !free_camera.enabled; }

void camera_log()
{
    const vec3 &eye = free_camera.eye;
    const vec3 &forward = free_camera.forward;
    log_printf("", "user camera  vec3(%ff, %ff, %ff), vec3(%ff, %ff, %ff)", eye.x, eye.y, eye.z,
               forward.x, forward.y, forward.z);
}

void tool_log()
{
    const placement &place = placement_tool.place;
    log_printf("", "user pos\n{vec3(%ff, %ff, %ff), %ff, %ff}, ", place.position.x,
               place.position.y, place.position.z, place.yaw, place.scale);
}

void camera_update(const uint8_t *keys, float dt)
{
    free_camera_record &camera = free_camera;
    placement &tool = placement_tool.place;

    float speed = keys[SDLK_LSHIFT] ? fast_speed : fly_speed;
    if (keys[SDLK_w])
        camera.position = camera.position + (camera.forward * dt) * speed;
    if (keys[SDLK_s])
        camera.position = camera.position - (camera.forward * dt) * speed;
    if (keys[SDLK_a])
        camera.position = camera.position - (camera.right * dt) * speed;
    if (keys[SDLK_d])
        camera.position = camera.position + (camera.right * dt) * speed;

    if (keys[SDLK_q])
        tool.yaw = tool.yaw - turn_rate * dt;
    if (keys[SDLK_e])
        tool.yaw = tool.yaw + turn_rate * dt;
    if (keys[SDLK_r])
        tool.scale = tool.scale + scale_rate * dt;
    if (keys[SDLK_f])
        tool.scale = tool.scale - scale_rate * dt;

    if (camera.pitch < -pitch_limit)
        camera.pitch = -pitch_limit;
    else if (camera.pitch > pitch_limit)
        camera.pitch = pitch_limit;

    camera.forward = forward_from(camera.pitch, camera.yaw);
    camera.right = right_from(camera.forward, camera.yaw);
    camera.eye = camera.position;
    camera.centre = camera.position + camera.forward;
    tool.position = camera.forward * placement_tool.focus_distance + camera.position;
}
