#!/usr/bin/env node
// Refait les captures de la visite de Zezevovovo (pages/img/diligences/*.jpg) dans Chromium, avec un
// profil de démonstration aux données fictives. Chaque vue doit montrer ce que sa légende annonce, et
// la série est refusée (rien n'est écrit) quand une image est vide ou en double d'une autre.
// À lancer à la main quand l'outil a changé :
//   node tools/captures/diligences.js
// Les captures sont versionnées (ce n'est pas un générateur de l'installation).
'use strict';
const fs = require('fs');
const path = require('path');
const { ouvrirNavigateur } = require('../../tests/web/navigateur.js');
const { analyser, verifierSerie } = require('./controle.js');

const SORTIE = path.resolve(__dirname, '..', '..', 'pages', 'img', 'diligences');
const PID = 'p1767225600000';

function jour(decalage) {
  const d = new Date(2026, 11, 16 + decalage);
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

const PDF = 'data:application/pdf;base64,' + Buffer.from('%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n').toString('base64');

// Une base fictive et plausible : sociétés, contrats, litiges avec leur chronologie, leurs pièces,
// leur temps passé et leur checklist, consultations, notes et journal.
function base() {
  const soc = [
    ['Atelier Verneuil', 'SAS', '812345671', 'Paris'], ['Brasserie du Canal', 'SARL', '823456782', 'Lyon'],
    ['Cobalt Logistique', 'SA', '834567893', 'Lille'], ['Domaine des Fougères', 'SARL', '845678904', 'Bordeaux'],
    ['Éditions Lumen', 'SAS', '856789015', 'Nantes'], ['Forges de l’Ouest', 'SA', '867890126', 'Rennes'],
  ].map(([nom, forme, siren, ville], i) => ({ ref: 'SOC-' + (i + 1), nom, forme, siren, pays: 'France', adresse: '12 rue des Lilas, ' + ville,
    capital: String((i + 1) * 25000), stat: i === 5 ? 'En liquidation' : 'Active', tags: i % 2 ? ['client'] : ['filiale'] }));
  const types = ['Fourniture', 'Prestation de services', 'Distribution', 'Bail commercial', 'NDA', 'Partenariat', 'Cession'];
  const ctr = Array.from({ length: 9 }, (_, i) => ({
    ref: 'CTR-' + String(i + 1).padStart(4, '0'), titre: ['Fourniture d’acier', 'Maintenance des lignes', 'Distribution Sud-Ouest', 'Bail du dépôt de Vénissieux', 'Confidentialité projet Orion', 'Partenariat salons 2027', 'Cession de fonds', 'Prestation comptable', 'Transport frigorifique'][i],
    type: types[i % types.length], partie: ['Aciéries Morel', 'Technilignes', 'Sud Diffusion', 'SCI Vénissieux Parc', 'Orion Labs', 'Expo France', 'Fonds Garnier', 'Cabinet Audit Plus', 'Froid Express'][i],
    soc: soc[i % soc.length].nom, debut: jour(-400 + i * 20), fin: jour([12, 45, 90, -5, 200, 28, 365, 60, 7][i]),
    preavis: i % 3 ? '3' : '', preavis_unite: 'mois', tacite: i % 2 === 0, val: String(12000 + i * 8500),
    stat: i === 3 ? 'Expiré' : (i === 5 ? 'En négociation' : 'En cours'), notes: '', tags: i % 2 ? ['stratégique'] : [],
  }));
  const niveaux = ['Faible', 'Modere', 'Eleve', 'Critique'];
  const statuts = ['Actif', 'Actif', 'En appel', 'Actif', 'Transactionnel', 'Actif', 'Cloture - gagne', 'Actif'];
  const lit = Array.from({ length: 8 }, (_, i) => ({
    ref: 'LIT-' + String(i + 1).padStart(4, '0'), obj: ['Facture impayée 2025-114', 'Rupture brutale de relations commerciales', 'Vice caché sur presse hydraulique', 'Licenciement contesté', 'Contrefaçon de marque', 'Retard de livraison', 'Malfaçons entrepôt', 'Concurrence déloyale'][i],
    adv: ['Sarl Martin', 'Groupe Dufresne', 'Hydra Machines', 'M. Lefèvre', 'Lumina Corp', 'TransEurope', 'Bâti Concept', 'Novatex'][i],
    jur: ['Tribunal de commerce de Paris', 'Tribunal de commerce de Lyon', 'Tribunal judiciaire de Lille', 'Conseil de prud’hommes de Nantes', 'Tribunal judiciaire de Paris', 'Tribunal de commerce de Bordeaux', 'Tribunal judiciaire de Rennes', 'Cour d’appel de Paris'][i],
    rg: '25/0' + (1200 + i * 37), aud: jour([4, 12, 26, 40, 55, 75, 9, 18][i]), aud_heure: '09:30', chambre: '3e chambre',
    niv: niveaux[(i + 2) % 4], stat: statuts[i], risque: String(15000 + i * 22000), honoraires: String(2400 + i * 900),
    date: jour(-300 + i * 25), date_dec: jour(-420 + i * 25), type_presc: i === 2 ? 'ViceCache' : '', ctr: ctr[i % ctr.length].ref,
    avocat: ['Me Claire Aubry', 'Me Paul Vidal', 'Me Inès Roche', '', 'Me Paul Vidal', '', 'Me Claire Aubry', 'Me Louis Perrin'][i],
    tags: i % 3 ? ['prioritaire'] : ['recouvrement'], notes: i === 0 ? 'Relancer le client pour les bons de livraison signés.' : '',
    events: [], checks: [], hist: [], temps: [], attachments: [],
  }));
  // Le premier litige porte un dossier complet.
  const l = lit[0];
  l.events = [
    { date: jour(-300), type: 'Mise en demeure', desc: 'Mise en demeure de payer 48 300 € par lettre recommandée', doc: 'LRAR 1A 234 567 8901 2' },
    { date: jour(-240), type: 'Assignation', desc: 'Assignation en paiement devant le tribunal de commerce', doc: 'Acte d’huissier' },
    { date: jour(-150), type: 'Audience', desc: 'Audience d’orientation, renvoi pour conclusions' },
    { date: jour(-60), type: 'Expertise', desc: 'Dépôt du rapport de l’expert-comptable' },
    { date: jour(4), type: 'Audience', desc: 'Audience de plaidoiries' },
    { date: jour(45), type: 'Jugement', desc: 'Délibéré annoncé' },
  ];
  l.events[1].attachments = [{ id: 'pj-1765900000000-a1b2c3', name: 'assignation-2025-114.pdf', size: 184320, date: jour(-240), data: PDF }];
  l.attachments = [
    { id: 'pj-1765900000001-d4e5f6', name: 'facture-2025-114.pdf', size: 96256, date: jour(-310), data: PDF },
    { id: 'pj-1765900000002-g7h8i9', name: 'bons-de-livraison.pdf', size: 412672, date: jour(-305), data: PDF },
    { id: 'pj-1765900000003-j0k1l2', name: 'rapport-expertise.pdf', size: 1245184, date: jour(-60), data: PDF },
  ];
  l.checks = [
    { txt: 'Rassembler factures et bons de livraison', phase: 'Précontentieux', done: true },
    { txt: 'Envoyer la mise en demeure', phase: 'Précontentieux', done: true },
    { txt: 'Faire délivrer l’assignation', phase: 'Introduction', done: true },
    { txt: 'Conclusions en réponse', phase: 'Instruction', done: true },
    { txt: 'Préparer le dossier de plaidoirie', phase: 'Audience', done: false },
    { txt: 'Transmettre les pièces à l’avocat', phase: 'Audience', done: false },
    { txt: 'Exécution du jugement', phase: 'Exécution', done: false },
  ];
  l.temps = [
    { id: 't1', date: jour(-300), min: 90, desc: 'Analyse du dossier et mise en demeure' },
    { id: 't2', date: jour(-245), min: 150, desc: 'Préparation de l’assignation' },
    { id: 't3', date: jour(-120), min: 240, desc: 'Rédaction des conclusions' },
    { id: 't4', date: jour(-30), min: 60, desc: 'Point avec le client' },
  ];
  l.taux = 220;
  l.tva = 20;
  l.hist = [{ date: '16/12/2026 09:12', txt: 'Audience de plaidoiries ajoutée', type: 'add' }, { date: '02/11/2026 17:40', txt: 'Statut mis à jour', type: 'edit' }];
  const cons = Array.from({ length: 5 }, (_, i) => ({
    ref: 'CONS-' + String(i + 1).padStart(4, '0'), obj: ['Peut-on résilier le bail avant terme ?', 'Clause de non-concurrence d’un commercial', 'Conditions générales de vente 2027', 'Télétravail et frais professionnels', 'Protection d’un logiciel interne'][i],
    dem: ['Direction commerciale', 'Ressources humaines', 'Direction générale', 'Ressources humaines', 'DSI'][i], pri: ['Urgente', 'Normale', 'Normale', 'Critique', 'Normale'][i],
    date: jour(-20 + i * 4), desc: 'Demande reçue par courriel, pièces jointes au dossier.', stat: ['En cours', 'En attente', 'Répondu', 'En cours', 'Clôturé'][i], tags: [],
  }));
  const _journal = [
    ['create', 'Création', 'Litige créé'], ['edit', 'Modification', 'Contrat mis à jour'], ['import', 'Import', '✓ Import réussi — 6 soc · 9 ctr · 8 lit'],
    ['note', 'Note ajoutée', 'Appeler le greffe pour la date de délibéré'], ['delete', 'Suppression', 'Événement supprimé'], ['create', 'Création', 'Consultation créée'],
  ].map(([type, title, desc], i) => ({ type, icon: '', title, desc, time: new Date(2026, 11, 16, 9 - i, 10 * i).toISOString() }));
  const _notes = [{ text: 'Appeler le greffe pour la date de délibéré', link: 'LIT-0001 — Facture impayée 2025-114', linkRef: 'lit:LIT-0001', linkPar: 'ref', time: '16/12/2026 08:50:00', type: 'note' }];
  return { soc, ctr, lit, cons, _journal, _notes, parametres: { taux: 220, tva: 20, ville: 'Lyon' } };
}

// Chaque vue : fichier, préparation (dans la page), ce qui doit s'y voir, thème clair, découpe
// [largeur, hauteur, élément dont le coin haut gauche fixe la découpe].
const VUES = [
  ['dashboard', 'dashboard', '#dash-kpis'],
  ['dashboard-sombre', 'dashboard', '#dash-kpis', false],
  ['rapport', 'rapport', '#rapport-overlay'],
  ['litiges', 'litiges', '#list-lit'],
  ['contrats', 'contrats', '#list-ctr'],
  ['societes', 'societes-cartes', '#page-societes'],
  ['consultations', 'consultations', '#list-cons'],
  ['dossier', 'dossier', '#page-timeline'],
  ['frise', 'dossier-chrono', '#tl-frise', true, [1136, 556, '#tl-frise']],
  ['temps', 'dossier-temps', '#tps-panneau', true, [1136, 439, '#tps-panneau']],
  ['pieces', 'dossier-docs', '#pj-liste', true, [1136, 362, '#pj-panneau']],
  ['checklist', 'dossier-chrono', '#chk-liste', true, [1136, 589, '#pcheck']],
  ['courrier', 'courrier', '.modal-bg.open, #cr-overlay, [id^="cr-"]'],
  ['quantieme', 'quantieme', 'body'],
  ['conflit', 'conflit', '#l-adv-conflit'],
  ['kanban', 'kanban', '#kanban-board'],
  ['calendrier', 'calendrier', '#cal-grid'],
  ['previsionnel', 'previsionnel', '#page-previsionnel'],
  ['prescription', 'prescription', '#page-prescription'],
  ['stats', 'stats', '#page-stats'],
  ['graphe', 'graphe', '#page-graphe'],
  ['vue360', 'vue360', '#v360-content'],
  ['recherche', 'recherche', '#page-recherche'],
  ['palette', 'palette', '#cmd-results'],
  ['donnees', 'donnees', '#page-donnees'],
  ['assistant', 'ai', '#page-ai'],
  ['apparence', 'settings', '#page-settings'],
  ['journal', 'journal', '#journal-list'],
  ['profils', 'profils', '#pf-grid'],
  ['pin', 'pin', '#pin-overlay'],
];

// Ce que fait chaque préparation, dans la page, le profil de démonstration ouvert.
function preparer(prep) {
  const aller = (p) => window.goPage(p);
  const fiche = (onglet) => { aller('litiges'); window.openTimeline(0); if (onglet) window.sjFicheOnglet(onglet); };
  const actions = {
    rapport: () => window.openRapport(),
    'societes-cartes': () => { aller('societes'); document.getElementById('soc-v-crd').click(); },
    dossier: () => fiche(),
    'dossier-chrono': () => fiche('chrono'),
    'dossier-temps': () => fiche('temps'),
    'dossier-docs': () => fiche('docs'),
    courrier: () => { fiche(); document.getElementById('btn-tl-courrier').click(); },
    quantieme: () => { fiche(); document.getElementById('btn-tl-delais').click(); },
    conflit: () => {
      aller('litiges');
      document.getElementById('btn-new-lit').click();
      const adv = document.getElementById('l-adv');
      adv.value = 'Brasserie du Canal';
      adv.dispatchEvent(new Event('input', { bubbles: true }));
    },
    vue360: () => { aller('vue360'); window.loadVue360('SOC-2'); },
    recherche: () => {
      aller('recherche');
      const c = document.getElementById('search-global');
      c.value = 'bail';
      c.dispatchEvent(new Event('input', { bubbles: true }));
    },
    palette: () => {
      window.openCmd();
      const c = document.getElementById('cmd-input');
      c.value = 'lit';
      c.dispatchEvent(new Event('input', { bubbles: true }));
    },
    profils: () => window.pfShowScreen(),
    pin: () => window.pinOpen(window.pfAll()[1]),
  };
  (actions[prep] || (() => aller(prep)))();
}

async function main() {
  fs.mkdirSync(SORTIE, { recursive: true });
  const nav = await ouvrirNavigateur();
  const donnees = base();
  const resultats = {};
  const images = {};
  try {
    for (const [nom, prep, attendu, clair = true, decoupe] of VUES) {
      const p = await nav.nouvellePage({ viewport: { width: 1440, height: 900 } });
      p.on('dialog', (d) => d.accept());
      await p.clock.install({ time: new Date('2026-12-16T10:00:00') });
      await p.addInitScript(([pid, db, clair, codeCabinet]) => {
        if (sessionStorage.getItem('demo')) return;
        sessionStorage.setItem('demo', '1');
        localStorage.clear();
        localStorage.setItem('sj-profiles', JSON.stringify([
          { id: pid, name: 'Camille Roux', role: 'Juriste d’entreprise', color: '#2E5090', pin: '' },
          { id: 'p1767225600001', name: 'Cabinet Aubry', role: 'Associée', color: '#C5963A', pin: codeCabinet },
          { id: 'p1767225600002', name: 'Pro bono', role: 'Bénévolat', color: '#059669', pin: '' }]));
        localStorage.setItem('sj-last-pf', pid);
        localStorage.setItem('sjp-' + pid + '-data', JSON.stringify(db));
        localStorage.setItem('sjp-' + pid + '-cnt', JSON.stringify({ s: 7, c: 10, l: 9, k: 6 }));
        localStorage.setItem('sjp-' + pid + '-pins', JSON.stringify(['LIT-0001', 'LIT-0003']));
        localStorage.setItem('sjp-' + pid + '-alertes-vues', '2026-12-16');
        localStorage.setItem('droit_sombre', clair ? '0' : '1');
      }, [PID, donnees, clair, pfHash('2468')]);
      await p.goto(nav.base + 'diligences.html');
      await p.waitForLoadState('load');
      await p.clock.runFor(500);
      // Trois profils : l'écran de choix s'ouvre ; le profil de démonstration est choisi comme un clic le ferait.
      await p.evaluate((pid) => { if (window.sjProfils?._pfActive !== pid) window.pfActivate(pid); }, PID);
      await p.clock.runFor(800);
      const attente = prep === 'quantieme' ? p.waitForURL(/quantieme\.html/) : null;
      await p.evaluate(preparer, prep);
      if (attente) {
        // Dans Dodevozez : le tutoriel écarté, une situation choisie, ses échéances calculées.
        await attente;
        await p.waitForLoadState('load');
        await p.clock.runFor(800);
        await p.evaluate(() => {
          const clic = (el) => { if (el && !el.disabled) el.click(); };
          clic(document.getElementById('tuto-passer'));
          clic(document.querySelector('#situations button, #situations [role="button"], #situations .situation'));
        });
        await p.clock.runFor(800);
        await p.evaluate(() => { const b = document.getElementById('bt-voir'); if (b && !b.disabled) b.click(); });
        await p.clock.runFor(800);
      }
      await p.clock.runFor(1500);
      await p.evaluate(() => document.fonts && document.fonts.ready);
      // Ce que la légende annonce doit être à l'écran, et non vide.
      const vu = await p.evaluate((sel) => {
        const el = [...document.querySelectorAll(sel)].find((e) => e.getClientRects().length && getComputedStyle(e).visibility !== 'hidden');
        return el ? el.innerText.trim().length : -1;
      }, attendu);
      if (vu < 20) throw new Error(nom + ' : « ' + attendu + ' » ' + (vu < 0 ? 'n’est pas à l’écran' : 'est vide'));
      const options = { type: 'jpeg', quality: 82 };
      if (decoupe) {
        const [largeur, hauteur, sel] = decoupe;
        const boite = await p.evaluate((s) => {
          const el = document.querySelector(s);
          el.scrollIntoView({ block: 'start' });
          window.scrollBy(0, -16);
          const r = el.getBoundingClientRect();
          return { x: r.left, y: r.top };
        }, sel);
        options.clip = { x: Math.max(0, Math.min(boite.x - 16, 1440 - largeur)), y: Math.max(0, boite.y), width: largeur, height: hauteur };
      }
      const octets = await p.screenshot(options);
      resultats[nom] = await analyser(p, octets);
      images[nom] = octets;
      console.log('[captures] ' + nom + ' (écart ' + resultats[nom].ecart.toFixed(1) + ', dominante ' + resultats[nom].dominante.toFixed(3) + ')');
      await p.context().close();
    }
    // Rien n'est écrit à sa place tant que la série n'est pas bonne : ni page vide, ni image en double.
    // Une série refusée est posée à part, pour qu'on la regarde.
    try {
      verifierSerie(resultats);
    } catch (e) {
      const aPart = path.join(require('os').tmpdir(), 'captures-refusees');
      fs.mkdirSync(aPart, { recursive: true });
      for (const [nom, octets] of Object.entries(images)) fs.writeFileSync(path.join(aPart, nom + '.jpg'), octets);
      e.message += '\n(série posée dans ' + aPart + ')';
      throw e;
    }
    for (const [nom, octets] of Object.entries(images)) fs.writeFileSync(path.join(SORTIE, nom + '.jpg'), octets);
  } finally {
    await nav.fermer();
  }
}

// L'empreinte des codes d'une ancienne version : le profil « Cabinet » montre le pavé sans clé dérivée.
function pfHash(t) {
  let h = 0;
  for (let i = 0; i < t.length; i++) h = (h * 31 + t.charCodeAt(i)) | 0;
  return 'h' + Math.abs(h).toString(36);
}

if (require.main === module) main().catch((e) => { console.error(e.message || e); process.exit(1); });
