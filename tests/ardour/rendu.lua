-- Renders a stereo WAV through one plug-in in Ardour, headless (its Lua session tool and the
-- "None (Dummy)" backend), and exports the session's range from the master bus.
--   ardour7-lua rendu.lua creer|exporter IN.wav OUT.wav LV2|VST3 ID SESSIONS
-- Two processes, one per phase: closing a session and loading one again in the same process
-- hangs Ardour 7.3 (in the Dummy backend's thread join).
local PHASE, ENTREE, SORTIE, TYPE, ID, DOSSIER = arg[1], arg[2], arg[3], arg[4], arg[5], arg[6]
assert(PHASE and ENTREE and SORTIE and TYPE and ID and DOSSIER, "usage: rendu.lua creer|exporter IN OUT LV2|VST3 ID SESSIONS")
local NOM = "rendu"
local SESSION = DOSSIER .. "/" .. NOM

local function echec(message) error("ECHEC: " .. message, 0) end
local function lire(chemin) local f = assert(io.open(chemin, "rb")); local s = f:read("a"); f:close(); return s end
local function ecrire(chemin, s) local f = assert(io.open(chemin, "wb")); f:write(s); f:close() end

-- Rate, channels and length from the WAV header.
local function wav(chemin)
  local f = assert(io.open(chemin, "rb"))
  local tete = f:read(12)
  if not tete or tete:sub(1, 4) ~= "RIFF" or tete:sub(9, 12) ~= "WAVE" then echec("not a WAV file: " .. chemin) end
  local canaux, taux, bits, trames
  while true do
    local bloc = f:read(8)
    if not bloc or #bloc < 8 then break end
    local id, taille = bloc:sub(1, 4), string.unpack("<I4", bloc, 5)
    if id == "fmt " then
      local d = f:read(taille)
      _, canaux, taux, _, _, bits = string.unpack("<I2I2I4I4I2I2", d)
      if taille % 2 == 1 then f:read(1) end
    elseif id == "data" then
      trames = taille // (canaux * bits // 8)
      break
    else
      f:seek("cur", taille + (taille % 2))
    end
  end
  f:close()
  return canaux, taux, trames
end

local CANAUX, TAUX, TRAMES = wav(ENTREE)
if CANAUX ~= 2 or not TRAMES then echec("a stereo WAV file is needed") end

local function demarrer()
  local moteur = AudioEngine:set_backend("None (Dummy)", "", "")
  if not moteur or moteur:isnil() then echec("no Dummy backend") end
  AudioEngine:set_buffer_size(1024)
end

if PHASE == "creer" then
  demarrer()
  if not create_session(SESSION, NOM, TAUX) then echec("create_session") end
  local pistes = Session:new_audio_track(2, 2, nil, 1, "piste", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  if pistes:size() ~= 1 then echec("new_audio_track") end
  local piste = pistes:front()
  local type = ({ LV2 = ARDOUR.PluginType.LV2, VST3 = ARDOUR.PluginType.VST3 })[TYPE]
  local greffon = ARDOUR.LuaAPI.new_plugin(Session, ID, type, "")
  if greffon:isnil() then echec("plug-in not found: " .. ID) end
  if piste:add_processor_by_index(greffon, 0, nil, true) ~= 0 then echec("add_processor_by_index") end
  print("latency", greffon:to_insert():signal_latency())
  local liste = piste:playlist():to_stateful():id():to_s()
  Session:save_state("", false, false, false, false, false)
  -- The track must go before the session: left to Lua's collector at exit, it would outlive the
  -- engine its ports belong to.
  pistes, piste, greffon = nil, nil, nil
  collectgarbage()
  close_session()

  -- The Lua API of 7.3 imports no file without the editor: the file, a region of it at the
  -- start of the track and the session's range are written into the session file.
  ecrire(SESSION .. "/interchange/" .. NOM .. "/audiofiles/entree.wav", lire(ENTREE))
  local chemin = SESSION .. "/" .. NOM .. ".ardour"
  local xml = lire(chemin)
  local n = tonumber(xml:match('id%-counter="(%d+)"'))
  xml = xml:gsub('id%-counter="%d+"', 'id-counter="' .. (n + 100) .. '"', 1)
  -- Ardour 7 counts time in superclock ticks.
  local duree = "a" .. Temporal.timepos_t(TRAMES):str():match("^a(%-?%d+)")
  local sources, lien = {}, {}
  for c = 0, 1 do
    sources[#sources + 1] = string.format('<Source name="entree.wav" type="audio" flags="" id="%d" natural-position="a0" captured-for="" take-id="" channel="%d" origin="" gain="1"/>', n + 1 + c, c)
    lien[#lien + 1] = string.format('source-%d="%d" master-source-%d="%d"', c, n + 1 + c, c, n + 1 + c)
  end
  -- No fades: the first and last samples pass as they are.
  local region = string.format('<Region name="entree" muted="0" opaque="1" locked="0" video-locked="0" automatic="0" whole-file="0" import="0" external="0" '
    .. 'sync-marked="0" left-of-split="0" right-of-split="0" hidden="0" position-locked="0" valid-transients="0" '
    .. 'start="a0" length="%s@a0" position="a0" sync-position="a0" ancestral-start="a0" ancestral-length="a0@a0" stretch="1" shift="1" '
    .. 'layering-index="0" tags="" contents="0" envelope-active="0" default-fade-in="0" default-fade-out="0" '
    .. 'fade-in-active="0" fade-out-active="0" scale-amplitude="1" id="%d" type="audio" first-edit="nothing" %s channels="2"/>',
    duree, n + 3, table.concat(lien, " "))
  local etendue = string.format('<Location id="%d" name="session" start="a0" end="%s" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/>', n + 4, duree)
  local remplacements = {
    { "<Sources/>", "<Sources>\n" .. table.concat(sources, "\n") .. "\n</Sources>" },
    { '(<Playlist id="' .. liste .. '"[^>]-)/>', "%1>\n" .. region .. "\n</Playlist>" },
    { "<Locations/>", "<Locations>\n" .. etendue .. "\n</Locations>" },
  }
  for _, r in ipairs(remplacements) do
    local compte
    xml, compte = xml:gsub(r[1], r[2], 1)
    if compte ~= 1 then echec("session file without " .. r[1]) end
  end
  ecrire(chemin, xml)
  print("CREE")
elseif PHASE == "exporter" then
  demarrer()
  if not load_session(SESSION, NOM) then echec("load_session") end
  local export = Session:simple_export()
  -- The preset first: it sets the folder and the name back to its own.
  if not export:set_preset("0a7f2a57-8d3a-4b3e-9f10-4f6c0b3d2e11") then echec("no export preset") end
  export:set_folder(SORTIE:match("^(.*)/[^/]*$") or ".")
  export:set_name((SORTIE:match("([^/]*)$"):gsub("%.wav$", "")))
  export:set_range(0, TRAMES)
  if not export:check_outputs() then echec("the master bus has no outputs") end
  local fait = export:run_export()
  close_session()
  if not fait then echec("run_export") end
  print("EXPORTE")
end
