ardour {
	["type"]    = "dsp",
	name        = "Tavrin Test Notes",
	category    = "Utility",
	license     = "MIT",
	author      = "Quorvelle Audio",
	description = [[Plays a steady run of notes while the transport rolls: the MIDI a test of the instrument in a host needs, without a recorded region.]]
}

-- A note every quarter second, each held for a fifth, climbing through two octaves and back.
local step_seconds = 0.25
local hold_seconds = 0.2
local pitches = { 48, 55, 60, 64, 67, 72, 76, 79, 84, 79, 76, 72, 67, 64, 60, 55 }

local rate = 48000
local rolled = 0
local sounding = -1

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_init (sample_rate)
	rate = sample_rate
end

function dsp_run (_, _, n_samples)
	local events = 0
	local function send (time, data)
		events = events + 1
		midiout[events] = { time = time, data = data }
	end

	if not Session:transport_rolling () then
		if sounding >= 0 then send (1, { 0x80, sounding, 0 }) sounding = -1 end
		rolled = 0
		return
	end

	local step = math.floor (step_seconds * rate)
	local hold = math.floor (hold_seconds * rate)
	for offset = 0, n_samples - 1 do
		local t = rolled + offset
		local phase = t % step
		if phase == hold and sounding >= 0 then
			send (offset + 1, { 0x80, sounding, 0 })
			sounding = -1
		elseif phase == 0 then
			sounding = pitches[(t // step) % #pitches + 1]
			send (offset + 1, { 0x90, sounding, 100 })
		end
	end
	rolled = rolled + n_samples
end
