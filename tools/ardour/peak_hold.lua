ardour { ["type"] = "dsp", name = "Selvarine Peak Hold", license = "MIT",
	description = "Passes its inputs through and keeps the largest magnitude it has seen on any of them." }

function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end

function dsp_params () return { { ["type"] = "output", name = "peak", min = 0, max = 100 } } end

-- Output controls start with whatever their memory held.
function dsp_configure (ins, outs)
	CtrlPorts:array ()[1] = 0
end

function dsp_run (ins, outs, n_samples)
	local ctrl = CtrlPorts:array ()
	for c = 1, #ins do
		ctrl[1] = ARDOUR.DSP.compute_peak (ins[c], n_samples, ctrl[1])
		if ins[c] ~= outs[c] then
			ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples)
		end
	end
end
