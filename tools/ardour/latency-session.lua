-- Plays a recording on two tracks in a headless Ardour session, one dry and
-- one through the plug-in with its limiter on, and measures at the master
-- bus the sum of the two and their difference (the dry track's polarity
-- inverted). With the plug-in's delay reported and compensated, the sum
-- peaks at twice the recording's peak and the difference is silence.
-- Environment: CHECK_DIR (an empty folder for the session), CHECK_RATE (Hz).
-- Prints "reported N", "sum X" and "difference Y".

local dir = assert(os.getenv("CHECK_DIR"), "CHECK_DIR is not set")
local rate = assert(tonumber(os.getenv("CHECK_RATE")), "CHECK_RATE is not set")

-- The dummy backend's "Impulses" device puts trains of unit impulses on its inputs.
AudioEngine:set_backend("None (Dummy)", "Unit-Test", "")
AudioEngine:set_device_name("Impulses")
AudioEngine:set_sample_rate(rate)
AudioEngine:start()
assert(create_session(dir .. "/session", "latency", rate), "cannot create the session")

local created = Session:new_audio_track(2, 2, nil, 2, "Track", ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, true, false)
local tracks = {}
for t in created:iter() do tracks[#tracks + 1] = t end
local dry, amp = tracks[1], tracks[2]

local function wait(seconds) ARDOUR.LuaAPI.usleep(math.floor(seconds * 1000000)) end

-- Record a second of impulses on the dry track, for both tracks.
dry:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record(false)
Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
wait(1.2)
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
wait(0.3)
Session:disable_record(false, false)
dry:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
local take = nil
for r in dry:playlist():region_list():iter() do take = r end
assert(take, "nothing was recorded")
-- Both copies start a second into the session: a start of the transport
-- fades in, and over the tracks' different read positions.
local start = Temporal.timepos_t(rate)
dry:playlist():remove_region(take)
dry:playlist():add_region(ARDOUR.RegionFactory.clone_region(take, false, false), start, 1, false, 0, 0, false)
amp:playlist():add_region(ARDOUR.RegionFactory.clone_region(take, false, false), start, 1, false, 0, 0, false)
local takeEnd = rate + take:length():samples()

-- From here on both tracks play their regions only.
for _, t in ipairs(tracks) do
	t:input():disconnect_all(nil)
	t:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorDisk, PBD.GroupControlDisposition.NoGroup)
end

local plugin = ARDOUR.LuaAPI.new_plugin(Session, "Doxaro Orvandel Selvarine", ARDOUR.PluginType.LXVST, "")
assert(not plugin:isnil(), "the plug-in was not found (LXVST_PATH and the scanner cache)")
amp:add_processor_by_index(plugin, 0, nil, true)
-- The clean stereo path at unity gain, the limiter on: "Bypass" off,
-- "Input Channel" both, "Input" 0.25 (x1 with the path's gain of 4), gate,
-- "High Res.", amplifier, effects and both cabinets off, stereo cabinet
-- section, "Output" full, "Limiter On/Off" on (switches are on at 0).
local settings = { {0, 1}, {1, 1}, {2, 0.25}, {3, 1}, {7, 1}, {8, 1}, {17, 1}, {22, 1}, {23, 1}, {32, 1},
	{42, 1}, {43, 0} }
for _, p in ipairs(settings) do ARDOUR.LuaAPI.set_processor_param(plugin, p[1], p[2]) end
wait(0.3)
print("reported", amp:signal_latency() - dry:signal_latency())

-- Plays the session from the start to past the end of the regions (a stop
-- while they play would fade the two tracks at different points of their
-- material) and answers the master bus's peak.
local function playAndMeasure(invertDry)
	dry:phase_control():set_phase_invert(0, invertDry)
	dry:phase_control():set_phase_invert(1, invertDry)
	local meter = ARDOUR.LuaAPI.new_luaproc(Session, "Selvarine Peak Hold")
	assert(not meter:isnil(), "the peak meter script was not found")
	Session:master_out():add_processor_by_index(meter, 0, nil, true)
	Session:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	wait(0.3)
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	for _ = 1, 100 do
		if Session:transport_sample() > takeEnd + rate / 4 then break end
		wait(0.1)
	end
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	wait(0.3)
	local peak = ARDOUR.LuaAPI.get_processor_param(meter, 0, true)
	Session:master_out():remove_processor(meter, nil, true)
	return peak
end

print("sum", playAndMeasure(false))
print("difference", playAndMeasure(true))
close_session()
