#!/usr/bin/env node
// Refait les captures de la visite de Zezevovovo (pages/img/diligences/*.jpg) dans Chromium, avec un
// profil de démonstration aux données fictives. À lancer à la main quand l'outil a changé :
//   node tools/captures/diligences.js
// Les captures sont versionnées (ce n'est pas un générateur de l'installation).
'use strict';
const fs = require('fs');
const path = require('path');
const { ouvrirNavigateur } = require('../../tests/web/navigateur.js');

const SORTIE = path.resolve(__dirname, '..', '..', 'pages', 'img', 'diligences');
const PID = 'p1767225600000';

function jour(decalage) {
  const d = new Date(2026, 11, 16 + decalage);
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

// Une base fictive : sociétés, contrats, litiges et consultations inventés.
function base() {
  const soc = [
    ['Atelier Verneuil', 'SAS', '812345671', 'Paris'], ['Brasserie du Canal', 'SARL', '823456782', 'Lyon'],
    ['Cobalt Logistique', 'SA', '834567893', 'Lille'], ['Domaine des Fougères', 'SARL', '845678904', 'Bordeaux'],
    ['Éditions Lumen', 'SAS', '856789015', 'Nantes'], ['Forges de l’Ouest', 'SA', '867890126', 'Rennes'],
  ].map(([nom, forme, siren, ville], i) => ({ ref: 'SOC-' + (i + 1), nom, forme, siren, pays: 'France', adresse: ville, capital: String((i + 1) * 25000), stat: 'Active', tags: i % 2 ? ['client'] : ['filiale'] }));
  const types = ['Fourniture', 'Prestation de services', 'Distribution', 'Bail commercial', 'NDA', 'Partenariat', 'Cession'];
  const ctr = Array.from({ length: 9 }, (_, i) => ({
    ref: 'CTR-' + String(i + 1).padStart(4, '0'), titre: ['Fourniture d’acier', 'Maintenance des lignes', 'Distribution Sud-Ouest', 'Bail du dépôt de Vénissieux', 'Confidentialité projet Orion', 'Partenariat salons 2027', 'Cession de fonds', 'Prestation comptable', 'Transport frigorifique'][i],
    type: types[i % types.length], partie: soc[(i + 2) % soc.length].nom, soc: soc[i % soc.length].nom,
    debut: jour(-400 + i * 20), fin: jour([12, 45, 90, -5, 200, 28, 365, 60, 7][i]), preavis: i % 3 ? '3' : '', preavis_unite: 'mois', tacite: i % 2 === 0,
    val: String(12000 + i * 8500), stat: i === 3 ? 'Expiré' : 'En cours', notes: '', tags: i % 2 ? ['stratégique'] : [],
  }));
  const niveaux = ['Faible', 'Modere', 'Eleve', 'Critique'];
  const lit = Array.from({ length: 8 }, (_, i) => ({
    ref: 'LIT-' + String(i + 1).padStart(4, '0'), obj: ['Facture impayée 2025-114', 'Rupture brutale de relations commerciales', 'Vice caché sur presse hydraulique', 'Licenciement contesté', 'Contrefaçon de marque', 'Retard de livraison', 'Malfaçons entrepôt', 'Concurrence déloyale'][i],
    adv: ['Sarl Martin', 'Groupe Dufresne', 'Hydra Machines', 'M. Lefèvre', 'Lumina Corp', 'TransEurope', 'Bâti Concept', 'Novatex'][i],
    jur: ['Tribunal de commerce de Paris', 'Tribunal de commerce de Lyon', 'Tribunal judiciaire de Lille', 'Conseil de prud’hommes de Nantes', 'Tribunal judiciaire de Paris', 'Tribunal de commerce de Bordeaux', 'Tribunal judiciaire de Rennes', 'Cour d’appel de Paris'][i],
    rg: '25/0' + (1200 + i * 37), aud: jour([4, 12, 26, 40, -3, 75, 9, 18][i]), aud_heure: '09:30', chambre: '3e chambre',
    niv: niveaux[i % 4], stat: i === 7 ? 'En appel' : 'Actif', risque: String(15000 + i * 22000), honoraires: String(2400 + i * 900),
    date: jour(-300 + i * 25), date_dec: jour(-420 + i * 25), ctr: ctr[i % ctr.length].ref, tags: i % 3 ? ['prioritaire'] : [], evenements: [],
  }));
  const cons = Array.from({ length: 5 }, (_, i) => ({
    ref: 'CONS-' + String(i + 1).padStart(4, '0'), obj: ['Peut-on résilier le bail avant terme ?', 'Clause de non-concurrence d’un commercial', 'Conditions générales de vente 2027', 'Télétravail et frais professionnels', 'Protection d’un logiciel interne'][i],
    dem: ['Direction commerciale', 'Ressources humaines', 'Direction générale', 'Ressources humaines', 'DSI'][i], prio: ['Haute', 'Normale', 'Basse', 'Normale', 'Haute'][i],
    date: jour(-20 + i * 4), stat: i % 2 ? 'En cours' : 'Nouvelle', tags: [],
  }));
  return { soc, ctr, lit, cons };
}

const VUES = [ // fichier, page, préparation, clair, découpe (largeur × hauteur en haut à gauche de #main)
  ['dashboard', 'dashboard'], ['dashboard-sombre', 'dashboard', null, false], ['rapport', 'dashboard', 'openRapport'],
  ['litiges', 'litiges'], ['contrats', 'contrats'], ['societes', 'societes'], ['consultations', 'consultations'],
  ['dossier', 'litiges', 'dossier'], ['frise', 'litiges', 'dossier', true, [1136, 556]], ['temps', 'litiges', 'dossier', true, [1136, 439]],
  ['pieces', 'litiges', 'dossier', true, [1136, 362]], ['checklist', 'litiges', 'dossier', true, [1136, 589]],
  ['courrier', 'litiges', 'dossier'], ['quantieme', 'litiges', 'dossier'], ['conflit', 'litiges', 'nouveau-litige'],
  ['kanban', 'kanban'], ['calendrier', 'calendrier'], ['previsionnel', 'previsionnel'], ['prescription', 'prescription'],
  ['stats', 'stats'], ['graphe', 'graphe'], ['vue360', 'vue360'], ['recherche', 'recherche', 'recherche'], ['palette', 'dashboard', 'palette'],
  ['donnees', 'donnees'], ['assistant', 'ai'], ['apparence', 'settings'], ['journal', 'journal'],
  ['profils', 'dashboard', 'profils'], ['pin', 'dashboard', 'pin'],
];

async function main() {
  fs.mkdirSync(SORTIE, { recursive: true });
  const nav = await ouvrirNavigateur();
  const donnees = base();
  try {
    for (const [nom, page, prep, clair = true, decoupe] of VUES) {
      const p = await nav.nouvellePage({ viewport: { width: 1440, height: 900 } });
      await p.clock.install({ time: new Date('2026-12-16T10:00:00') });
      await p.addInitScript(([pid, db, clair]) => {
        if (sessionStorage.getItem('demo')) return;
        sessionStorage.setItem('demo', '1');
        localStorage.clear();
        localStorage.setItem('sj-profiles', JSON.stringify([{ id: pid, name: 'Camille Roux', role: 'Juriste', color: '#2E5090', pin: '' },
          { id: 'p1767225600001', name: 'Cabinet', role: 'Associé', color: '#C5963A', pin: '' }]));
        localStorage.setItem('sj-last-pf', pid);
        localStorage.setItem('sjp-' + pid + '-data', JSON.stringify(db));
        localStorage.setItem('sjp-' + pid + '-cnt', JSON.stringify({ s: 7, c: 10, l: 9, k: 6 }));
        localStorage.setItem('sjp-' + pid + '-alertes-vues', '2026-12-16');
        localStorage.setItem('droit_sombre', clair ? '0' : '1');
      }, [PID, donnees, clair]);
      // Sans le script des profils, la base de démonstration est posée directement.
      await p.addInitScript(([pid, db]) => {
        if (typeof window.sjKey !== 'function') window.sjKey = (t) => String(t == null ? '' : t).normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
        Object.assign(window, { DB: db, CNT: { s: 7, c: 10, l: 9, k: 6 }, _pfActive: pid, editIdx: -1, editEvIdx: -1, currentLitIdx: -1,
          sortState: { ctr: { col: null, dir: 1 }, lit: { col: null, dir: 1 } }, ctrTagFilter: [], tlFilter: { q: '', type: '' }, tags: { s: [], c: [], l: [], k: [] } });
      }, [PID, donnees]);
      await p.goto(nav.base + 'diligences.html');
      await p.waitForLoadState('load');
      await p.clock.runFor(500);
      await p.evaluate(([pid, page, prep]) => {
        const essai = (f) => { try { f(); } catch (e) { console.warn('[captures]', e); } };
        const ecran = document.getElementById('profile-screen');
        if (prep === 'profils') { if (typeof window.pfShowScreen === 'function') window.pfShowScreen(); else if (ecran) ecran.classList.add('visible'); return; }
        essai(() => { if (ecran && ecran.classList.contains('visible') && typeof window.pfActivate === 'function') window.pfActivate(pid); });
        essai(() => { if (typeof window.goPage === 'function') window.goPage(page); });
        essai(() => { if (prep === 'dossier' && typeof window.openTimeline === 'function') window.openTimeline(0); });
        essai(() => { if (prep === 'openRapport' && typeof window.openRapport === 'function') window.openRapport(); });
        essai(() => { if (prep === 'palette' && typeof window.openCmd === 'function') window.openCmd(); });
        essai(() => { if (prep === 'nouveau-litige' && typeof window.editLit === 'function') window.editLit(1); });
        if (prep === 'pin') { const o = document.getElementById('pin-overlay'); if (o) o.classList.add('open'); }
        if (prep === 'recherche') { const c = document.getElementById('search-global'); if (c) { c.value = 'bail'; c.dispatchEvent(new Event('input', { bubbles: true })); } }
      }, [PID, page, prep]);
      await p.clock.runFor(1500);
      const fichier = path.join(SORTIE, nom + '.jpg');
      const options = { path: fichier, type: 'jpeg', quality: 82 };
      if (decoupe) {
        const boite = await p.evaluate(() => { const r = document.getElementById('main').getBoundingClientRect(); return { x: r.left, y: r.top }; });
        options.clip = { x: Math.min(boite.x, 1440 - decoupe[0]), y: 0, width: decoupe[0], height: decoupe[1] };
      }
      await p.screenshot(options);
      console.log('[captures] ' + path.relative(process.cwd(), fichier));
      await p.context().close();
    }
  } finally {
    await nav.fermer();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
