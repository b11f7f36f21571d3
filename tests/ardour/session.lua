-- Drives Ardour headless (ardour7-lua) as a user would drive its mixer: a MIDI track with the
-- instrument, each program chosen through Ardour's preset interface, a lane on one parameter,
-- an offline export, a save; or, in the "reopen" phase, the saved session loaded again.
-- Everything it is given comes from the environment:
--   TAVRIN_ARDOUR_PHASE     "create" (with the export with the lane) or "reopen" (with the
--                           export without it)
--   TAVRIN_ARDOUR_SESSION   the session folder (the session is named after it)
--   TAVRIN_ARDOUR_FORMAT    "VST3" or "LV2"
--   TAVRIN_ARDOUR_PLUGIN    the plug-in's name (VST3) or URI (LV2)
--   TAVRIN_ARDOUR_PROGRAMS  the table of program values (ProgramTable's output), or empty to
--                           check no program values
--   TAVRIN_ARDOUR_VALUE     which column of it Ardour reads: "normalised" or "plain"
--   TAVRIN_ARDOUR_LANE      the parameter to draw a rising lane on before the export, or empty
--   TAVRIN_ARDOUR_KEEP      the program left chosen when the session is saved
--   TAVRIN_ARDOUR_EXPORT    the folder the export goes to
-- It prints "TAVRIN FAIL ..." for every failed check and ends with "TAVRIN DONE".

local env = function (name) return os.getenv (name) or "" end
local phase, folder, format = env ("TAVRIN_ARDOUR_PHASE"), env ("TAVRIN_ARDOUR_SESSION"), env ("TAVRIN_ARDOUR_FORMAT")
local name = folder:match ("([^/]+)/*$")
local failures = 0
local export_seconds = 8

local function fail (text)
	failures = failures + 1
	print ("TAVRIN FAIL " .. text)
end

-- The program table: programs[index] = { name = ..., values = { [parameter name] = value } }.
local function read_programs ()
	local programs, path = {}, env ("TAVRIN_ARDOUR_PROGRAMS")
	if path == "" then return programs end
	local column = env ("TAVRIN_ARDOUR_VALUE") == "plain" and 5 or 4
	for line in io.lines (path) do
		local fields = {}
		for field in (line .. "\t"):gmatch ("([^\t]*)\t") do fields[#fields + 1] = field end
		local index = tonumber (fields[1])
		programs[index] = programs[index] or { name = fields[2], values = {} }
		programs[index].values[fields[3]] = tonumber (fields[column])
	end
	return programs
end

local function instrument_of (route)
	for i = 0, 8 do
		local proc = route:nth_plugin (i)
		if proc:isnil () then break end
		local insert = proc:to_plugininsert ()
		if not insert:isnil () and insert:plugin (0):get_info ().type == ARDOUR.PluginType[format] then
			return proc, insert, insert:plugin (0)
		end
	end
end

-- The number by which Ardour's Lua reads and draws a parameter (its n-th control input), and
-- the port behind it, which names its automation control (for an LV2 the two differ).
local function parameter_index (plugin, label)
	for n = 0, plugin:parameter_count () - 1 do
		local port, refs = plugin:nth_parameter (n, false)
		if refs[2] and plugin:parameter_is_input (port) and plugin:parameter_label (port) == label then return n, port end
	end
end

-- What Ardour reads, by parameter name; and the names whose value differs from the table's.
local function mismatches (insert, plugin, expected)
	local wrong = {}
	for label, value in pairs (expected) do
		local index = parameter_index (plugin, label)
		if index then
			local read = ARDOUR.LuaAPI.get_plugin_insert_param (insert, index)
			if math.abs (read - value) > 1e-4 * math.max (1, math.abs (value)) then
				wrong[#wrong + 1] = string.format ("%s=%.4f (program: %.4f)", label, read, value)
			end
		elseif label ~= "Bypass" then
			wrong[#wrong + 1] = label .. " is not among Ardour's parameters"
		end
	end
	table.sort (wrong)
	return wrong
end

-- Ardour's view follows the plug-in's reports within its own update cycle: wait for it, boundedly.
local function settled (insert, plugin, expected)
	local wrong
	for _ = 1, 60 do
		wrong = mismatches (insert, plugin, expected)
		if #wrong == 0 then break end
		ARDOUR.LuaAPI.usleep (50000)
	end
	return wrong
end

local function check_program (insert, plugin, index, program, when)
	local wrong = settled (insert, plugin, program.values)
	if #wrong == 0 then
		local count = 0
		for _ in pairs (program.values) do count = count + 1 end
		print (string.format ("TAVRIN program %d %s %s: all %d values as the program sets them", index, program.name, when, count))
	else
		fail (string.format ("program %d %s %s: %s", index, program.name, when, table.concat (wrong, ", ")))
	end
end

local function choose_program (plugin, program)
	local preset = plugin:preset_by_label (program.name)
	if not preset then
		fail ("Ardour lists no preset \"" .. program.name .. "\"")
		return false
	end
	if not plugin:load_preset (preset) then
		fail ("Ardour could not load the preset \"" .. program.name .. "\"")
		return false
	end
	return true
end

local function draw_rising_lane (proc, insert, plugin, label)
	local index, port = parameter_index (plugin, label)
	if not index then
		fail ("no parameter \"" .. label .. "\" to draw a lane on")
		return
	end
	local _, curve, descriptor = ARDOUR.LuaAPI.plugin_automation (proc, index)
	-- Across the part of the range the notes' spectrum spans, so each step moves the sound;
	-- evenly in the parameter's travel, on a logarithmic one where it is logarithmic.
	local function at (fraction)
		if descriptor.logarithmic and descriptor.lower > 0 then
			return descriptor.lower * (descriptor.upper / descriptor.lower) ^ fraction
		end
		return descriptor.lower + fraction * (descriptor.upper - descriptor.lower)
	end
	local low, high = at (0.15), at (0.65)
	local rate = Session:nominal_sample_rate ()
	curve:clear_list ()
	for step = 0, 8 do
		local t = Temporal.timepos_t (math.floor (step / 8 * export_seconds * rate))
		curve:add (t, at (0.15 + step / 8 * 0.5), false, true)
	end
	local control = insert:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, port), false)
	control:set_automation_state (ARDOUR.AutoState.Play)
	print (string.format ("TAVRIN lane on %s from %.3f to %.3f over %d s", label, low, high, export_seconds))
	return control
end

local exporters = {}

local function export (folder_out, file_name)
	local rate = Session:nominal_sample_rate ()
	local e = Session:simple_export ()
	e:set_name (file_name)
	e:set_folder (folder_out)
	e:set_range (0, export_seconds * rate)
	e:set_preset ("3f9a2c71-5b0e-4d6a-8c2f-7e1b9d4a6c03") -- tavrin-test.preset
	if not e:check_outputs () then
		fail ("the export has no outputs")
	elseif not e:run_export () then
		fail ("the export failed")
	else
		print ("TAVRIN exported to " .. folder_out)
	end
	-- Ardour 7.3's exporter, collected, frees parts of itself twice now and then: it is kept,
	-- and the script leaves without tearing anything down (see its end).
	exporters[#exporters + 1] = e
end

local programs = read_programs ()
local keep = tonumber (env ("TAVRIN_ARDOUR_KEEP")) or 0

if phase == "create" then
	assert (create_session (folder, name, 48000), "Ardour could not create the session")
	local midi, audio = ARDOUR.DataType ("midi"), ARDOUR.DataType ("audio")
	local track = Session:new_midi_track (ARDOUR.ChanCount (midi, 1), ARDOUR.ChanCount (audio, 2), true,
		ARDOUR.PluginInfo (), nil, nil, 1, "Synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()

	local notes = ARDOUR.LuaAPI.new_luaproc (Session, "Tavrin Test Notes")
	assert (not notes:isnil (), "the test's note source did not load")
	track:add_processor_by_index (notes, 0, nil, true)
	local instrument = ARDOUR.LuaAPI.new_plugin (Session, env ("TAVRIN_ARDOUR_PLUGIN"), ARDOUR.PluginType[format], "")
	assert (not instrument:isnil (), "Ardour could not load the " .. format)
	track:add_processor_by_index (instrument, 1, nil, true)

	local proc, insert, plugin = instrument_of (track)
	print (string.format ("TAVRIN loaded %s %s with %d parameters", format, plugin:name (), plugin:parameter_count ()))

	for index = 0, #programs do
		if programs[index] and choose_program (plugin, programs[index]) then
			check_program (insert, plugin, index, programs[index], "chosen")
		end
	end

	-- The notes with the lane here, and without it after reopening (one export per run:
	-- Ardour 7.3's headless exports corrupt its heap now and then, more so one after another).
	if programs[0] then choose_program (plugin, programs[0]) end
	if env ("TAVRIN_ARDOUR_LANE") ~= "" then
		local lane = draw_rising_lane (proc, insert, plugin, env ("TAVRIN_ARDOUR_LANE"))
		if lane then
			export (env ("TAVRIN_ARDOUR_EXPORT"), "with-lane")
			lane:set_automation_state (ARDOUR.AutoState.Off)
		end
	end

	if programs[keep] and choose_program (plugin, programs[keep]) then
		check_program (insert, plugin, keep, programs[keep], "before the save")
	end
	Session:save_state ("", false, false, false, false, false)
elseif phase == "reopen" then
	assert (load_session (folder, name), "Ardour could not open the saved session")
	local track = Session:route_by_name ("Synth")
	assert (not track:isnil (), "the saved session has no track Synth")
	local _, insert, plugin = instrument_of (track)
	if not plugin then
		fail ("the reopened session lost the " .. format)
	else
		print (string.format ("TAVRIN reopened %s %s", format, plugin:name ()))
		if programs[keep] then check_program (insert, plugin, keep, programs[keep], "after reopening") end
		-- The same notes as the export with the lane, without it: Init, and the lane is off.
		if programs[0] then choose_program (plugin, programs[0]) end
		export (env ("TAVRIN_ARDOUR_EXPORT"), "without-lane")
	end
else
	fail ("unknown phase \"" .. phase .. "\"")
end

print ("TAVRIN DONE " .. failures .. " failures")
-- Saved and checked: Ardour's teardown after an export is where it dies now and then.
io.stdout:flush ()
os.exit (0, false)
