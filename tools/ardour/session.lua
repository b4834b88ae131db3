-- Drives Ardour's headless Lua host for tools/ardour/test.sh, one step per process:
--   make   DIR NAME RATE SAMPLES RESULTS        a session with the tracks "LV2" and "VST3" sharing
--                                               one stereo region, and two mono tracks with flexible
--                                               I/O sharing a mono one; their sources are written by
--                                               a bounce here, and the drums put over them later
--   bounce DIR NAME STEP_SAMPLE RESULTS         Tessock on each track: squeeze 0, 40, 70, 100 and an
--                                               automation step from 0 to 100 (on the mono tracks
--                                               0 and 40), bounced; then saved
--   reopen DIR NAME RESULTS                     reopened and bounced again, then at squeeze 0
-- Facts go to RESULTS, one a line, tab-separated, for test.sh and check.py: "source", "monosource",
-- "plugin", "mono", "value", "bounce" and "error" lines.
local mode = arg[1]
local formats = { { track = "LV2", mono = "LV2 mono", type = ARDOUR.PluginType.LV2,
                    id = "https://wendlecraft.com/plugins/tessock" },
                  { track = "VST3", mono = "VST3 mono", type = ARDOUR.PluginType.VST3, id = "Tessock" } }

local results
local function fact (...)
    results:write (table.concat ({ ... }, "\t"), "\n")
    results:flush ()
end

local function fail (message)
    fact ("error", message)
    error ("session.lua: " .. message, 0)
end

local function startEngine ()
    AudioEngine:set_backend ("None (Dummy)", "", "")
end

-- The squeeze control of the plug-in: a parameter of the VST3, a property of the LV2.
local function squeezeControl (plugin)
    local automatable = plugin:to_automatable ()
    for param in automatable:all_automatable_params ():iter () do
        local control = automatable:automation_control (param, false)
        if control:name ():lower ():find ("squeeze") then return control end
    end
end

-- Squeeze (0 to 100) in the control's own units: the VST3's are normalised.
local function inUnits (control, squeeze)
    local desc = control:desc ()
    return desc.lower + (desc.upper - desc.lower) * squeeze / 100
end

local function asSqueeze (control, value)
    local desc = control:desc ()
    return string.format ("%.3f", (value - desc.lower) / (desc.upper - desc.lower) * 100)
end

local function set (control, squeeze)
    control:set_value (inUnits (control, squeeze), PBD.GroupControlDisposition.NoGroup)
    -- The change reaches the plug-in with a process cycle of the running engine.
    ARDOUR.LuaAPI.usleep (100000)
end

local function regionLength (track)
    local length = 0
    for region in track:playlist ():region_list ():iter () do
        length = math.max (length, (region:position () + region:length ()):samples ())
    end
    return length
end

local function sourcePaths (region)
    local paths = {}
    for i = 0, 1 do
        local source = region:source (i)
        -- Past its last channel a region answers with its last source again.
        local path = not source:isnil () and source:to_filesource ():path ()
        if path and path ~= paths[#paths] then paths[#paths + 1] = path end
    end
    return table.unpack (paths)
end

local function bounce (track, label, format)
    local region = track:bounce_range (0, regionLength (track), ARDOUR.InterThreadInfo (), track:main_outs (),
                                       false, label, false)
    if region:isnil () then fail ("bounce '" .. label .. "' of the " .. format .. " track made no region") end
    fact ("bounce", format, label, sourcePaths (region))
end

local function insert (f, trackName)
    local track = Session:route_by_name (trackName):to_track ()
    local plugin = ARDOUR.LuaAPI.new_plugin (Session, f.id, f.type, "")
    if plugin:isnil () then fail ("Ardour cannot make the " .. f.track .. " plug-in") end
    if track:add_processor_by_index (plugin, 0, nil, true) ~= 0 then
        fail ("the " .. f.track .. " plug-in cannot be inserted on the track '" .. trackName .. "'")
    end
    local control = squeezeControl (plugin)
    if control == nil then fail ("the " .. f.track .. " plug-in has no squeeze control") end
    return track, plugin, control
end

local function load (dir, name)
    startEngine ()
    if not load_session (dir, name) then fail ("cannot load the session " .. dir) end
end

if mode == "make" then
    local dir, name, rate, samples = arg[2], arg[3], tonumber (arg[4]), tonumber (arg[5])
    results = assert (io.open (arg[6], "a"))
    startEngine ()
    if not create_session (dir, name, rate) then fail ("cannot create a session at " .. rate .. " Hz") end
    local region
    for _, f in ipairs (formats) do
        local track = Session:new_audio_track (2, 2, nil, 1, f.track, -1, ARDOUR.TrackMode.Normal, true):front ()
        if region == nil then
            -- Headless Lua cannot import: a bounce of the empty track makes the two sources.
            region = track:bounce_range (0, samples, ARDOUR.InterThreadInfo (), ARDOUR.LuaAPI.nil_proc (), false,
                                         "drums", false)
            if region:isnil () then fail ("no region for the drums") end
            fact ("source", region:source (0):to_filesource ():path (), region:source (1):to_filesource ():path ())
        end
        track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0, false)
    end
    -- Mono tracks (one input, two outputs) with flexible I/O, sharing a mono region of the left side.
    local mono
    for _, f in ipairs (formats) do
        local track = Session:new_audio_track (1, 2, nil, 1, f.mono, -1, ARDOUR.TrackMode.Normal, true):front ()
        track:set_strict_io (false)
        if mono == nil then
            mono = track:bounce_range (0, samples, ARDOUR.InterThreadInfo (), ARDOUR.LuaAPI.nil_proc (), false,
                                       "left", false)
            if mono:isnil () then fail ("no region for the mono tracks") end
            fact ("monosource", sourcePaths (mono))
        end
        track:playlist ():add_region (mono, Temporal.timepos_t (0), 1, false, 0, 0, false)
    end
    Session:save_state ("", false, false, false, false, false)
    close_session ()

elseif mode == "bounce" then
    local dir, name, step = arg[2], arg[3], tonumber (arg[4])
    results = assert (io.open (arg[5], "a"))
    load (dir, name)

    for info in ARDOUR.LuaAPI.list_plugins ():iter () do
        for _, f in ipairs (formats) do
            if info.type == f.type and (info.unique_id == f.id or info.name == f.id) then
                fact ("plugin", f.track, info.name, info.creator, info.category, info.path)
            end
        end
    end

    bounce (Session:route_by_name ("LV2"):to_track (), "input", "no")

    bounce (Session:route_by_name (formats[1].mono):to_track (), "left", "no")

    for _, f in ipairs (formats) do
        local track, plugin, control = insert (f, f.mono)
        local insert = plugin:to_insert ()
        fact ("mono", f.track, tostring (track:strict_io ()), insert:input_streams ():n_audio (),
              insert:output_streams ():n_audio ())
        for _, squeeze in ipairs ({ 0, 40 }) do
            set (control, squeeze)
            bounce (track, "mono" .. squeeze, f.track)
        end
    end

    for _, f in ipairs (formats) do
        local track, plugin, control = insert (f, f.track)
        ARDOUR.LuaAPI.usleep (100000)
        fact ("value", f.track, "inserted", asSqueeze (control, control:get_value ()))

        for _, squeeze in ipairs ({ 0, 40, 70, 100 }) do
            set (control, squeeze)
            bounce (track, "squeeze" .. squeeze, f.track)
        end

        -- Squeeze 0 up to the step, 100 from there on. The list keeps musical time and
        -- interpolates: the step is a 10 ms ramp, wide enough to be two points there.
        set (control, 0)
        local list = control:alist ()
        list:add (Temporal.timepos_t (0), inUnits (control, 0), false, false)
        list:add (Temporal.timepos_t (step - Session:nominal_sample_rate () // 100), inUnits (control, 0), false, false)
        list:add (Temporal.timepos_t (step), inUnits (control, 100), false, false)
        control:set_automation_state (ARDOUR.AutoState.Play)
        bounce (track, "step", f.track)

        -- The state saved: squeeze 70, no automation playing.
        control:set_automation_state (ARDOUR.AutoState.Off)
        set (control, 70)
        bounce (track, "saved", f.track)
    end

    Session:save_state ("", false, false, false, false, false)
    for _, f in ipairs (formats) do
        local track = Session:route_by_name (f.track):to_track ()
        bounce (track, "aftersave", f.track)
    end
    close_session ()

elseif mode == "reopen" then
    local dir, name = arg[2], arg[3]
    results = assert (io.open (arg[4], "a"))
    load (dir, name)
    for _, f in ipairs (formats) do
        local track = Session:route_by_name (f.track):to_track ()
        local plugin = track:nth_plugin (0)
        if plugin:isnil () then fail ("the reopened session lost the " .. f.track .. " plug-in") end
        local control = squeezeControl (plugin)
        ARDOUR.LuaAPI.usleep (100000)
        fact ("value", f.track, "reopened", asSqueeze (control, control:get_value ()))
        bounce (track, "reopened", f.track)
        -- At squeeze 0 nothing learned shapes the output: only the seed and the timeline.
        set (control, 0)
        bounce (track, "reopened0", f.track)
    end
    close_session ()
else
    print ("session.lua: unknown mode '" .. tostring (mode) .. "'")
end
