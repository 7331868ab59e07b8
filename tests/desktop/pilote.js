// Pilote des tests de bureau : lance WebKitWebDriver et le programme ordalis sous l'écran X courant
// (scripts/tester fournit xvfb-run et une session D-Bus), puis parle WebDriver en HTTP simple.
//
//   const { demarrer, lancerSansPilote, BINAIRE } = require('./pilote.js');
//   const o = await demarrer({ dossier, env, args, attendreChargement });
//       dossier : racine temporaire du test (HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME
//                 en dessous) ; créée si absente. env : variables en plus. args : arguments en
//                 plus de --automation. attendreChargement (vrai par défaut) : attend que la
//                 première page ait fini de charger.
//   o.dossier, o.donnees (XDG_DATA_HOME), o.dossierApp (…/com.ordalis.ordalis), o.pid (du programme)
//   await o.naviguer(adresse)           await o.adresse()            await o.titre()
//   await o.executer(script, ...args)   // corps de fonction : « return document.title »
//   await o.executerAsync(script, ...args)  // le dernier argument est le rappel : arguments[n](valeur)
//   await o.trouver(css) → id d'élément ; await o.cliquer(cssOuId) ; await o.texte(cssOuId)
//   await o.capture(fichierPng)         // capture d'écran WebDriver écrite en PNG
//   await o.attendre(fonction, delaiMs) // répète fonction() jusqu'à une valeur vraie
//   await o.signal('SIGTERM')           // au programme ; await o.finProgramme() → code de sortie
//   await o.arreter()                   // ferme le programme (SIGTERM) puis le pilote
//   const o2 = await o.redemarrer()     // arrêt, puis nouveau départ sur le même dossier
//   o.journal()                         // sorties du pilote et du programme : sous --automation,
//                                       // chaque console.log des pages (« CONSOLE LOG … ») et une
//                                       // ligne « ordalis: page chargée <adresse> » par page,
//                                       // « ordalis: téléchargement annulé <adresse> » par
//                                       // téléchargement que les pages n'ont pas intercepté
//   await lancerSansPilote({ dossier, env, args, delaiMs }) → { code, signal, stdout, stderr }
//       le programme seul, sans WebDriver (second lancement, absence d'écran…).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const RACINE = path.resolve(__dirname, '..', '..');
const BINAIRE = process.env.ORDALIS_BINAIRE || path.join(RACINE, 'build', 'shell', 'ordalis');
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
// Zezevovovo keeps its names on the namespaces of its folders (sjRegistres.renderCtr…); a script run
// here reaches them by name, as in tests/web/navigateur.js, through accessors put on window first (an
// element's id, which window also answers to, gives way: the page's toast is not the #toast box).
const ESPACES = Object.values(require('../../tools/gen-diligences.js').ESPACES);
const MIROIR = `for (const e of ${JSON.stringify(ESPACES)}) { const o = window[e]; if (!o) continue; ` +
  'for (const n of Object.getOwnPropertyNames(o)) if (!Object.prototype.hasOwnProperty.call(window, n)) ' +
  'Object.defineProperty(window, n, { get: () => o[n], set: (v) => { o[n] = v; }, configurable: true }); }\n';
const pause = ms => new Promise(r => setTimeout(r, ms));
// Répète condition() jusqu'à une valeur vraie, qu'il rend ; échoue en nommant ce qui était attendu.
async function attendreQue(condition, quoi, delaiMs = 10000) {
  const fin = Date.now() + delaiMs;
  let derniere;
  for (;;) {
    try { const v = await condition(); if (v) return v; } catch (e) { derniere = e; }
    if (Date.now() > fin) throw new Error(`attente dépassée : ${quoi}` + (derniere ? ' : ' + derniere.message : ''));
    await pause(50);
  }
}

// Les dates que calculent les essais sont celles du programme, qui vit à Paris.
process.env.TZ = process.env.TZ || 'Europe/Paris';

function portLibre() {
  return new Promise((ok, ko) => {
    const s = net.createServer();
    s.once('error', ko);
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => ok(p)); });
  });
}

// HOME et les dossiers XDG du test ; l'écran, D-Bus et XDG_RUNTIME_DIR viennent de dehors.
function environnement(dossier, env) {
  const d = sous => { const c = path.join(dossier, sous); fs.mkdirSync(c, { recursive: true }); return c; };
  return {
    ...process.env,
    HOME: d('home'), XDG_DATA_HOME: d('data'), XDG_CACHE_HOME: d('cache'), XDG_CONFIG_HOME: d('config'),
    LANG: process.env.LANG || 'C.UTF-8',
    ...(env || {}),
  };
}

function nouveauDossier() { return fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-bureau-')); }

function enfants(pid) {
  try { return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).map(Number); }
  catch { return []; }
}
function vivant(pid) { try { process.kill(pid, 0); return true; } catch { return false; } }
function exeDe(pid) { try { return fs.readlinkSync(`/proc/${pid}/exe`); } catch { return ''; } }

class Ordalis {
  constructor(opts) { Object.assign(this, opts); this._journal = []; }

  async _requete(methode, chemin, corps, signal) {
    const rep = await fetch(`http://127.0.0.1:${this.port}${chemin}`, {
      method: methode, headers: corps ? { 'Content-Type': 'application/json' } : {},
      body: corps ? JSON.stringify(corps) : undefined, signal,
    });
    const json = await rep.json().catch(() => ({}));
    if (!rep.ok) {
      const v = json.value || {};
      const e = new Error(`WebDriver ${methode} ${chemin} : ${v.error || rep.status} ${v.message || ''}`);
      e.webdriver = v.error;
      throw e;
    }
    return json.value;
  }
  _s(chemin) { return `/session/${this.session}${chemin}`; }

  journal() { return this._journal.join(''); }
  naviguer(adresse) { return this._requete('POST', this._s('/url'), { url: adresse }); }
  adresse() { return this._requete('GET', this._s('/url')); }
  titre() { return this._requete('GET', this._s('/title')); }
  // Zezevovovo's names reached by name, as in tests/web/navigateur.js (MIROIR_DILIGENCES).
  executer(script, ...args) { return this._requete('POST', this._s('/execute/sync'), { script: MIROIR + script, args }); }
  executerAsync(script, ...args) { return this._requete('POST', this._s('/execute/async'), { script: MIROIR + script, args }); }
  async trouver(css) {
    const v = await this._requete('POST', this._s('/element'), { using: 'css selector', value: css });
    return v[ELEMENT];
  }
  async _id(cssOuId) { return cssOuId.startsWith('#') || /[\s.[\]>:]/.test(cssOuId) || !/-/.test(cssOuId) ? this.trouver(cssOuId) : cssOuId; }
  async cliquer(cssOuId) { return this._requete('POST', this._s(`/element/${await this._id(cssOuId)}/click`), {}); }
  async texte(cssOuId) { return this._requete('GET', this._s(`/element/${await this._id(cssOuId)}/text`)); }
  async capture(fichier) {
    const b64 = await this._requete('GET', this._s('/screenshot'));
    fs.writeFileSync(fichier, Buffer.from(b64, 'base64'));
    return fichier;
  }
  async attendre(f, delaiMs = 10000) {
    const fin = Date.now() + delaiMs;
    let derniere;
    for (;;) {
      try { const v = await f(); if (v) return v; } catch (e) { derniere = e; }
      if (Date.now() > fin) throw new Error('attente dépassée' + (derniere ? ' : ' + derniere.message : ''));
      await pause(100);
    }
  }
  signal(nom) { process.kill(this.pid, nom); }
  async finProgramme(delaiMs = 15000) {
    const fin = Date.now() + delaiMs;
    while (vivant(this.pid) && exeDe(this.pid) !== '' ) {
      if (Date.now() > fin) throw new Error(`le programme ${this.pid} ne s'est pas arrêté`);
      await pause(50);
    }
    return this.codeProgramme;
  }
  async arreter() {
    if (this._arrete) return;
    this._arrete = true;
    if (this.pid && vivant(this.pid) && exeDe(this.pid) === fs.realpathSync(BINAIRE)) {
      try { this.signal('SIGTERM'); } catch {}
      try { await this.finProgramme(10000); } catch { try { process.kill(this.pid, 'SIGKILL'); } catch {} }
    }
    try { await this._requete('DELETE', this._s('')); } catch {}
    if (this.pilote.exitCode === null) {
      this.pilote.kill('SIGTERM');
      await Promise.race([new Promise(r => this.pilote.once('exit', r)), pause(3000)]);
      if (this.pilote.exitCode === null) this.pilote.kill('SIGKILL');
    }
  }
  async redemarrer(opts = {}) {
    await this.arreter();
    return demarrer({ dossier: this.dossier, env: this.env, args: this.args, ...opts });
  }
}

// Le pilote attend le programme jusqu'à 300 s même quand celui-ci est déjà sorti : on coupe la
// requête dès que le programme a écrit son erreur de démarrage.
const ECHEC_DEMARRAGE = /error while building Ordalis[^\n]*/;

async function creerSession(o, args) {
  const arret = new AbortController();
  const veille = setInterval(() => { if (ECHEC_DEMARRAGE.test(o.journal())) arret.abort(); }, 100);
  try {
    return await o._requete('POST', '/session', { capabilities: { alwaysMatch: {
      'webkitgtk:browserOptions': { binary: BINAIRE, args: ['--automation', ...args] },
    } } }, AbortSignal.any([arret.signal, AbortSignal.timeout(60000)]));
  } catch (e) {
    const m = o.journal().match(ECHEC_DEMARRAGE);
    throw m ? new Error(`le programme n'a pas démarré : ${m[0]}`) : e;
  } finally {
    clearInterval(veille);
  }
}

async function lancer({ dossier, env, args, attendreChargement }) {
  const environ = environnement(dossier, env);
  const port = await portLibre();
  const pilote = spawn('WebKitWebDriver', [`--port=${port}`], { env: environ, stdio: ['ignore', 'pipe', 'pipe'] });
  const o = new Ordalis({ dossier, env, args, port, pilote,
    donnees: environ.XDG_DATA_HOME, dossierApp: path.join(environ.XDG_DATA_HOME, 'com.ordalis.ordalis') });
  pilote.stdout.on('data', d => o._journal.push(d.toString()));
  pilote.stderr.on('data', d => o._journal.push(d.toString()));
  try {
    await o.attendre(async () => (await o._requete('GET', '/status')).ready, 10000);
    o.session = (await creerSession(o, args)).sessionId;
    // Le programme est l'enfant du pilote qui exécute notre binaire.
    const cible = fs.realpathSync(BINAIRE);
    o.pid = await o.attendre(() => enfants(pilote.pid).find(p => exeDe(p) === cible), 5000);
    if (attendreChargement) {
      await o.attendre(async () => (await o.executer('return document.readyState')) === 'complete' &&
        (await o.adresse()).startsWith('ordalis://'), 15000);
    }
    return o;
  } catch (e) {
    await o.arreter().catch(() => {});
    e.message += '\n--- journal ---\n' + o.journal();
    throw e;
  }
}

async function demarrer({ dossier, env, args = [], attendreChargement = true } = {}) {
  dossier = dossier || nouveauDossier();
  try {
    return await lancer({ dossier, env, args, attendreChargement });
  } catch (e) {
    // Xvfb refuse parfois une connexion sur une machine chargée ; l'absence d'écran elle-même
    // est essayée par lancerSansPilote, sans DISPLAY.
    if (!/aucun écran utilisable/.test(e.message) || !(process.env.DISPLAY || process.env.WAYLAND_DISPLAY)) throw e;
    process.stderr.write(`pilote : l'écran ${process.env.DISPLAY} a refusé le programme, second essai\n`);
    await pause(1000);
    return lancer({ dossier, env, args, attendreChargement });
  }
}

function lancerSansPilote({ dossier, env, args = [], delaiMs = 15000 } = {}) {
  dossier = dossier || nouveauDossier();
  const environ = environnement(dossier, env);
  for (const [k, v] of Object.entries(env || {})) if (v === undefined) delete environ[k];
  return new Promise(ok => {
    const p = spawn(BINAIRE, args, { env: environ, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '', stderr = '';
    p.stdout.on('data', d => { stdout += d; });
    p.stderr.on('data', d => { stderr += d; });
    const minuterie = setTimeout(() => p.kill('SIGKILL'), delaiMs);
    p.on('exit', (code, signal) => { clearTimeout(minuterie); ok({ code, signal, stdout, stderr, pid: p.pid }); });
  });
}

module.exports = { demarrer, lancerSansPilote, nouveauDossier, attendreQue, BINAIRE, pause };
