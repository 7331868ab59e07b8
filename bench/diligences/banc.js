#!/usr/bin/env node
// Banc des écrans de suivi de Zezevovovo à l'échelle d'un vrai portefeuille : écrit sa base d'essai
// (N litiges de 4 événements, 400 contrats, 60 sociétés ; données inventées, tirées d'une graine fixe),
// l'ouvre comme profil, puis mesure chaque écran à 100 litiges (référence) et à 2 000 litiges, dans
// Chromium (édition web) et dans la fenêtre du programme de bureau (WebKitGTK).
//   écran   : de l'appel de la page, son dessin compris, jusqu'à la mise en page faite (style et
//             géométrie calculés) ; « la suite » : du clic sur « Afficher … de plus » à la mise en page ;
//   .ics    : le texte du fichier d'agenda ;
//   graphe  : du premier affichage à la fin du placement, le plus long blocage du fil principal
//             pendant ce temps, le plus long blocage en quittant l'onglet, puis un second affichage
//             sans changement de données, puis le plus long blocage pendant trois crans de molette
//             et deux survols.
// Usage : node bench/diligences/banc.js [chromium|bureau|tout] [tours] [ecrans,ics,graphe]
//         (le troisième argument choisit les parties mesurées ; toutes par défaut)
//         (le bureau demande un écran X et une session D-Bus : sans DISPLAY, il se relance sous
//          xvfb-run et dbus-run-session)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const RACINE = path.resolve(__dirname, '..', '..');
const QUOI = process.argv[2] || 'tout';
const TOURS = Number(process.argv[3]) || 3;
const PID = 'p1767225600000';
const TAILLES = [100, 2000];
const CIBLES = { ecran: 200, ics: 500, graphe: 1000, blocage: 100 };

if (require.main === module && (QUOI === 'bureau' || QUOI === 'tout') && !process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
  const r = spawnSync('dbus-run-session', ['--', 'xvfb-run', '-a', '-s', '-screen 0 1920x1080x24', process.execPath, __filename, ...process.argv.slice(2)],
    { stdio: 'inherit' });
  process.exit(r.status === null ? 1 : r.status);
}

// ---------- La base d'essai ----------
function graine(n) {  // générateur pseudo-aléatoire fixe (mulberry32)
  return () => { n |= 0; n = n + 0x6D2B79F5 | 0; let t = Math.imul(n ^ n >>> 15, 1 | n); t = t + Math.imul(t ^ t >>> 7, 61 | t) ^ t; return ((t ^ t >>> 14) >>> 0) / 4294967296; };
}
function base(nLitiges) {
  const h = graine(19);
  const pick = (t) => t[Math.floor(h() * t.length)];
  const jour = (decalage) => { const d = new Date(2026, 11, 16 + decalage); return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0'); };
  const noms = ['Atelier', 'Brasserie', 'Cobalt', 'Domaine', 'Éditions', 'Forges', 'Garage', 'Hôtel', 'Imprimerie', 'Jardins'];
  const lieux = ['du Canal', 'de l’Ouest', 'Verneuil', 'des Fougères', 'Lumen', 'du Rhône'];
  const soc = Array.from({ length: 60 }, (_, i) => ({ ref: 'SOC-' + (i + 1), nom: noms[i % 10] + ' ' + lieux[i % 6] + ' ' + (i + 1), forme: pick(['SAS', 'SARL', 'SA']),
    siren: String(800000000 + i * 7919), pays: 'France', adresse: i + ' rue des Essais, Lyon', stat: 'Active', tags: [] }));
  const types = ['Fourniture', 'Prestation de services', 'Distribution', 'Bail commercial', 'NDA', 'Partenariat', 'Cession'];
  const ctr = Array.from({ length: 400 }, (_, i) => ({ ref: 'CTR-' + String(i + 1).padStart(4, '0'), titre: pick(types) + ' n° ' + (i + 1) + ' — conditions particulières',
    type: pick(types), soc: soc[i % 60].nom, partie: soc[(i * 7) % 60].nom, debut: jour(-700 + Math.floor(h() * 600)), fin: jour(-100 + Math.floor(h() * 900)),
    preavis: pick(['', '1', '3', '6']), preavis_unite: 'mois', tacite: h() < 0.5, val: String(Math.floor(h() * 200000)), stat: pick(['En cours', 'En cours', 'En cours', 'Expiré', 'Résilié']), tags: [] }));
  const niv = ['Faible', 'Modere', 'Eleve', 'Critique'];
  const stats = ['Actif', 'Actif', 'Actif', 'En appel', 'Suspendu', 'Cloture - gagne', 'Cloture - perdu', 'Transactionnel'];
  const evTypes = ['Mise en demeure', 'Assignation', 'Audience', 'Expertise', 'Jugement', 'Appel', 'Autre'];
  const lit = Array.from({ length: nLitiges }, (_, i) => {
    const ouverture = -1500 + Math.floor(h() * 1400);
    return { ref: 'LIT-' + String(i + 1).padStart(4, '0'), obj: pick(['Facture impayée', 'Rupture brutale de relations commerciales', 'Vice caché', 'Licenciement contesté', 'Contrefaçon de marque', 'Retard de livraison, pénalités', 'Malfaçons']) + ' n° ' + (i + 1),
      adv: h() < 0.3 ? soc[Math.floor(h() * 60)].nom : 'Adverse ' + (i % 700), jur: pick(['Tribunal de commerce de Paris', 'Tribunal judiciaire de Lyon', "Conseil de prud'hommes de Nantes", "Cour d'appel de Paris"]),
      rg: '2' + (i % 10) + '/' + String(i).padStart(5, '0'), aud: h() < 0.7 ? jour(-60 + Math.floor(h() * 300)) : '', aud_heure: '09:30', chambre: '3e chambre',
      niv: pick(niv), stat: pick(stats), risque: String(Math.floor(h() * 300000)), honoraires: String(Math.floor(h() * 20000)), avocat: 'Me Essai', date: jour(ouverture),
      date_dec: h() < 0.3 ? jour(ouverture - 30) : '', ctr: h() < 0.5 ? ctr[Math.floor(h() * 400)].ref : '', notes: 'Notes du dossier ' + (i + 1), tags: [],
      events: Array.from({ length: 4 }, (_, k) => ({ date: jour(ouverture + 40 + k * 90 + Math.floor(h() * 30)), type: pick(evTypes), desc: 'Étape ' + (k + 1) + ' — pièces communiquées, conclusions', doc: '', url: '' })),
      checks: [{ txt: 'Relire les conclusions', phase: 'Instruction', done: h() < 0.5 }], hist: [], temps: [{ id: 't' + i, date: jour(-3), min: 67, desc: 'Rédaction' }] };
  });
  return { soc, ctr, lit, cons: [], parametres: { taux: 187.5, tva: 20, ville: 'Lyon' } };
}

// ---------- Ce que la page mesure (même texte pour les deux moteurs) ----------
// Appelé avec (tours, partie, fin) ; rend, selon la partie, { ecrans: {nom: ms} }, { ics } ou
// { graphe: {premier, blocage, second} }. Trois appels courts : le pilote de la fenêtre n'attend pas
// une réponse plus de quelques minutes.
const PARTIES = process.argv[4] ? process.argv[4].split(',') : ['ecrans', 'ics', 'graphe'];
const MESURE = `
const [tours, partie, fin] = arguments;
const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
const poser = () => document.getElementById('main').getBoundingClientRect().height;
const repos = () => new Promise((r) => setTimeout(r, 250));
(async () => {
  const ecrans = {};
  const mesurer = async (nom, faire) => {
    const v = [];
    for (let k = 0; k < tours; k++) { await repos(); const t0 = performance.now(); faire(); poser(); v.push(performance.now() - t0); }
    ecrans[nom] = median(v);
  };
  if (window.fmPopClose) fmPopClose();
  const b = document.getElementById('notif-banner'); if (b) b.classList.remove('show');
  if (partie === 'ecrans') {
    // goPage ne dessine la page que 80 à 190 ms plus tard : son dessin est appelé ici aussitôt, pour
    // que la mesure le compte (le dessin différé retombe pendant le repos suivant).
    const dessins = { dashboard: 'renderDash', litiges: 'renderLit', contrats: 'renderCtr', societes: 'renderSoc', consultations: 'renderCons', calendrier: 'renderCal', kanban: 'renderKanban',
      prescription: 'renderPrescription', previsionnel: 'renderForecast', stats: 'renderStats', vue360: 'renderV360Sel' };
    for (const [p, f] of Object.entries(dessins)) await mesurer(p, () => { goPage(p); window[f](); });
    // « Afficher … de plus », cliqué à chaque tour sous les lignes déjà ajoutées (— quand tout le
    // registre tient dans le premier dessin).
    const suite = async (nom, page, bouton) => {
      goPage(page);
      await new Promise((r) => setTimeout(r, 400));
      const v = [];
      for (let k = 0; k < tours; k++) {
        await repos();
        const b = document.querySelector(bouton);
        if (!b) break;
        const t0 = performance.now(); b.click(); poser(); v.push(performance.now() - t0);
      }
      ecrans[nom] = v.length ? median(v) : null;
    };
    await suite('litiges : la suite', 'litiges', '#list-lit [data-plus]');
    await suite('contrats : la suite', 'contrats', '#list-ctr [data-plus]');
    document.getElementById('lit-v-crd').click();
    await mesurer('litiges en cartes', () => { goPage('litiges'); renderLit(); });
    await suite('litiges en cartes : la suite', 'litiges', '#lit-crd-wrap [data-plus-cartes]');
    document.getElementById('lit-v-tbl').click();
    // Une fiche jamais ouverte inscrit « Fiche consultée » et enregistre la base ; rouverte, non.
    let k = 0;
    await mesurer('dossier : 1re ouverture', () => openTimeline(++k));
    await mesurer('dossier rouvert', () => openTimeline(k));
    return fin({ ecrans });
  }
  if (partie === 'ics') {
    const v = [];
    for (let k = 0; k < tours; k++) { const t0 = performance.now(); tbIcsTexte(DB, new Date()); v.push(performance.now() - t0); }
    return fin({ ics: median(v) });
  }
  // Graphe : premier affichage (placement), plus long blocage, second affichage.
  const graphe = {};
  const prets = () => / liens$/.test(document.getElementById('graph-stats').textContent) && !document.getElementById('graph-zone').hasAttribute('aria-busy');
  // Le plus long blocage du fil principal, de l'appel à arreter().
  const guetter = () => {
    const g = { blocage: 0, actif: true };
    let dernier = performance.now();
    const canal = new MessageChannel();
    canal.port1.onmessage = () => { const t = performance.now(); g.blocage = Math.max(g.blocage, t - dernier); dernier = t; if (g.actif) canal.port2.postMessage(0); };
    canal.port2.postMessage(0);
    return () => { g.actif = false; return g.blocage; };
  };
  // Entre les deux affichages, l'onglet quitté pour une page qui n'a rien à dessiner (le dessin
  // différé d'une page chargée, le tableau de bord, tomberait sinon dans la mesure du retour) : le
  // plus long blocage pendant 400 ms, images comprises. Cette page est montrée une fois avant : sa
  // toute première mise en page (polices de secours de ses symboles) est comptée à part.
  {
    await new Promise((r) => setTimeout(r, 1000));  // les passages différés des parties d'avant
    const arreter = guetter();
    goPage('donnees');
    await new Promise((r) => setTimeout(r, 400));
    graphe.blocage_donnees = arreter();
    goPage('dashboard');
    await new Promise((r) => setTimeout(r, 1000));
  }
  for (const tour of ['premier', 'second']) {
    if (tour === 'second') {
      await repos();
      const arreter = guetter();
      goPage('donnees');
      await new Promise((r) => setTimeout(r, 400));
      graphe.blocage_quitter = arreter();
      await repos();
    }
    const arreter = guetter();
    const t0 = performance.now();
    goPage('graphe');
    await new Promise((r) => { const voir = () => (prets() && performance.now() - t0 > 250 ? r() : setTimeout(voir, 10)); voir(); });
    graphe[tour] = performance.now() - t0; graphe['blocage_' + tour] = arreter();
  }
  await repos();
  // Gestes sur le dessin posé : trois crans de molette vers 130 %, puis le survol d'une société et
  // d'un litige ; le plus long blocage, images comprises.
  await repos();
  {
    const arreter = guetter();
    const svg = document.getElementById('graph-svg'), r = svg.getBoundingClientRect();
    const image = () => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
    for (let k = 0; k < 3; k++) {
      svg.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2, bubbles: true, cancelable: true }));
      await image(); await image();
    }
    // Le pointeur sur le centre du nœud (à la vue courante), puis sur un coin vide du dessin.
    const v = sjInterne._tbVueGraphe, bouger = (x, y) => svg.dispatchEvent(new MouseEvent('mousemove', { clientX: x, clientY: y, bubbles: true }));
    for (const id of ['s0', 'l0']) {
      const n = gNodes.find((m) => m.id === id);
      bouger(r.left + v.px + n.x * v.zoom, r.top + v.py + n.y * v.zoom);
      await image(); await image();
      bouger(r.left + 2, r.top + 2);
      await image(); await image();
    }
    graphe.blocage_gestes = arreter();
  }
  fin({ graphe });
})().catch((e) => fin({ erreur: String(e && e.stack || e) }));`;

function stockage(db) {
  return {
    'sj-profiles': JSON.stringify([{ id: PID, name: 'Cabinet Essai', role: 'Avocat', color: '#2E5090', pin: '' }]),
    'sj-last-pf': PID, ['sjp-' + PID + '-data']: JSON.stringify(db), ['sjp-' + PID + '-cnt']: JSON.stringify({ s: 61, c: 401, l: db.lit.length + 1, k: 1 }),
    ['sjp-' + PID + '-alertes-vues']: '2099-01-01',
  };
}

async function chromium(db, mesure = MESURE) {
  const { ouvrirNavigateur } = require(path.join(RACINE, 'tests', 'web', 'navigateur.js'));
  const nav = await ouvrirNavigateur();
  try {
    const page = await nav.nouvellePage({ viewport: { width: 1280, height: 860 } });
    await page.addInitScript((s) => { if (sessionStorage.getItem('banc')) return; sessionStorage.setItem('banc', '1'); localStorage.clear(); for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v); }, stockage(db));
    await page.goto(nav.base + 'diligences.html');
    await page.waitForFunction((n) => window.DB && DB.lit && DB.lit.length === n, db.lit.length, { timeout: 60000 });
    await page.waitForTimeout(1000);
    // Une expression texte : évaluée par le protocole de débogage, hors de la politique de la page.
    if (mesure !== MESURE) return await page.evaluate(`new Promise((fin) => (function () {${mesure}}).call(null, ${TOURS}, fin))`);
    const r = {};
    for (const partie of PARTIES) {
      const x = await page.evaluate(`new Promise((fin) => (function () {${mesure}}).call(null, ${TOURS}, '${partie}', fin))`);
      if (x && x.erreur) return x;
      Object.assign(r, x);
    }
    return r;
  } finally { await nav.fermer(); }
}

async function bureau(db, mesure = MESURE) {
  const { demarrer } = require(path.join(RACINE, 'tests', 'desktop', 'pilote.js'));
  const o = await demarrer({ dossier: fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-banc-diligences-')) });
  try {
    await o.naviguer('ordalis://localhost/diligences.html');
    await o.executer('const s = arguments[0]; for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v); return true;', stockage(db));
    await o.naviguer('ordalis://localhost/diligences.html');
    await o.attendre(() => o.executer('return !!(window.DB && DB.lit && DB.lit.length === arguments[0])', db.lit.length), 120000);
    await new Promise((r) => setTimeout(r, 1000));
    await o._requete('POST', o._s('/timeouts'), { script: 900000 });
    if (mesure !== MESURE) return await o.executerAsync(mesure, TOURS);
    const r = {};
    for (const partie of PARTIES) {
      const x = await o.executerAsync(mesure, TOURS, partie);
      if (x && x.erreur) return x;
      Object.assign(r, x);
      await o.naviguer('ordalis://localhost/diligences.html');  // chaque partie sur une page fraîche
      await o.attendre(() => o.executer('return !!(window.DB && DB.lit && DB.lit.length === arguments[0])', db.lit.length), 120000);
      await new Promise((ok) => setTimeout(ok, 1000));
    }
    return r;
  } finally { await o.arreter(); }
}

const ms = (x) => (x == null ? '—' : x.toFixed(0)).padStart(7);
function afficher(moteur, res) {
  const [p, g] = res;
  console.log(`\n${moteur} — médianes de ${TOURS} tours, en ms (cible entre crochets)`);
  console.log('écran'.padEnd(34) + '100 lit.'.padStart(9) + '2 000 lit.'.padStart(11) + '   cible');
  const ligne = (nom, a, b, cible) => console.log(nom.padEnd(34) + ms(a) + '  ' + ms(b) + '    ' + (b != null && b <= cible ? 'tenue' : 'MANQUÉE') + ` [${cible}]`);
  if (g.ecrans) for (const k of Object.keys(g.ecrans)) ligne('  ' + k, p.ecrans[k], g.ecrans[k], CIBLES.ecran);
  if (g.ics != null) ligne('  texte .ics', p.ics, g.ics, CIBLES.ics);
  if (!g.graphe) return;
  ligne('  graphe : premier affichage', p.graphe.premier, g.graphe.premier, CIBLES.graphe + 250);
  ligne('  graphe : plus long blocage', p.graphe.blocage_premier, g.graphe.blocage_premier, CIBLES.blocage);
  ligne('  graphe : second affichage', p.graphe.second, g.graphe.second, CIBLES.ecran + 250);
  ligne('  graphe : blocage au second', p.graphe.blocage_second, g.graphe.blocage_second, CIBLES.blocage);
  ligne('  graphe : zoom et survol, blocage', p.graphe.blocage_gestes, g.graphe.blocage_gestes, CIBLES.blocage);
  ligne('  graphe : quitter l’onglet, blocage', p.graphe.blocage_quitter, g.graphe.blocage_quitter, CIBLES.blocage);
  ligne('  données : 1er affichage, blocage', p.graphe.blocage_donnees, g.graphe.blocage_donnees, CIBLES.blocage);
}

module.exports = { base, stockage, chromium, bureau };
if (require.main === module) (async () => {
  const bases = TAILLES.map(base);
  const fichier = path.join(os.tmpdir(), 'ordalis-banc-diligences-2000.json');
  fs.writeFileSync(fichier, JSON.stringify(bases[1]));
  console.log(`base d'essai : ${bases[1].lit.length} litiges × 4 événements, ${bases[1].ctr.length} contrats, ${bases[1].soc.length} sociétés — ${(fs.statSync(fichier).size / 1048576).toFixed(2)} Mo de JSON (${fichier})`);
  console.log('graphe : le temps compte 250 ms d’attente du premier dessin (délai de la page) ; cible du placement 1 000 ms au-delà.');
  for (const [nom, f] of [['Chromium', chromium], ['bureau (WebKitGTK)', bureau]]) {
    if (QUOI !== 'tout' && !nom.toLowerCase().startsWith(QUOI)) continue;
    const res = [];
    for (const db of bases) {
      const r = await f(db);
      if (!r || r.erreur) throw new Error(nom + ' : ' + (r ? r.erreur : 'pas de réponse'));
      res.push(r);
    }
    afficher(nom, res);
  }
})().catch((e) => { console.error(e); process.exit(1); });
