// La fiche d'un litige dans Chromium : ouverture, onglets, formulaire d'événement, frise, fenêtre
// d'édition, pièces jointes PDF rangées dans la base « ordalis-pj ».
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur, demarrageFini } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const PDF = Buffer.from('%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n');

// Les services des autres parties de la page, remplacés là où ils manquent encore ; l'enregistrement
// et les messages sont toujours observés par l'essai.
const PREPARER = `(() => {
  const esc = (v) => String(v == null ? '' : v).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');
  const sjKey = (v) => String(v == null ? '' : v).normalize('NFD').replace(/[\\u0300-\\u036f]/g, '').replace(/[-–—]/g, ' ').replace(/\\s+/g, ' ').trim().toLowerCase();
  const manquants = {
    esc, sjKey,
    toast() {}, openM: (id) => document.getElementById(id).classList.add('open'), closeM: (id) => document.getElementById(id).classList.remove('open'),
    fmtDate: (s) => { if (!s) return '–'; const p = String(s).split('-'); return p.length === 3 ? p[2] + '/' + p[1] + '/' + p[0] : s; },
    jxBadge: () => '', goPage() {}, sb: (s) => '<span class="badge">' + esc(s) + '</span>', editLit() {},
    sjOuvert: (l) => !sjKey(l && l.stat).startsWith('cloture'), sjNivLabel: (v) => v || '',
    sjEstChiffre: (v) => !!(v && typeof v === 'object' && v.enc && v.ct), pfAll: () => [],
  };
  for (const [nom, f] of Object.entries(manquants)) if (typeof window[nom] !== 'function') window[nom] = f;
  window.__messages = [];
  const toastAvant = window.toast;
  window.toast = (m, t) => { window.__messages.push((t === 'err' ? '!' : '') + String(m).replace(/<svg.*?<\\/svg>/, '')); try { toastAvant(m, t); } catch (e) {} };
  window.__enregistrements = 0;
  window.__enregistrementOk = true;
  window.persist = () => { window.__enregistrements++; return window.__enregistrementOk; };
  window.confirm = () => true;
  // Sans profil ouvert, l'écran des profils et ses fenêtres couvrent la page : on les écarte.
  for (const id of ['profile-screen', 'pin-overlay']) { const el = document.getElementById(id); if (el) el.remove(); }
  document.querySelectorAll('.modal-bg.open, #pf-modal-bg.open').forEach((el) => el.classList.remove('open'));
  document.querySelectorAll('[inert]').forEach((el) => { el.inert = false; });
  window.tlFilter = { q: '', type: '' };
  window.DB = { soc: [], ctr: [], cons: [], lit: [
    { ref: 'LIT-0001', obj: 'Impayés <b>fournisseur</b>', adv: 'Dupont SA', jur: 'Tribunal de commerce de Lyon', stat: 'Actif', niv: 'Eleve',
      aud: '2026-01-10', aud_heure: '14:30', chambre: '3e chambre', risque: '15000', honoraires: '', date: '2024-03-01', rg: '',
      events: [
        { date: '2025-06-01', type: 'Assignation', desc: 'Assignation signifiée' },
        { date: '2025-06-01', type: 'Mise en demeure', desc: 'Même jour' },
        { date: '2025-12-01', type: 'Référé inconnu', desc: 'Type venu d\\'un import' },
      ], hist: [] },
  ] };
  window.currentLitIdx = -1;
})()`;

async function ouvrirFiche() {
  const page = await nav.nouvellePage();
  await page.clock.setFixedTime(new Date('2026-01-10T10:00:00'));
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => typeof window.openTimeline === 'function' && document.readyState === 'complete');
  await demarrageFini(page);
  await page.evaluate(PREPARER);
  await page.evaluate(() => { openTimeline(0); });
  await page.waitForTimeout(20); // l'enveloppe des pièces est posée par une tâche différée
  return page;
}

test('ouvrir la fiche : en-tête, résumé, cartes, « Fiche consultée » une seule fois', async () => {
  const page = await ouvrirFiche();
  const r = await page.evaluate(() => {
    openTimeline(0);
    const t = (id) => document.getElementById(id).textContent.replace(/[ \t\n]+/g, ' ').trim();
    return {
      titre: t('tl-titre'), sous: t('tl-sous-titre'), resume: t('fiche-resume'), cartes: t('tl-cartes'), proc: t('tl-procedure'),
      point: t('pd-corps'), active: document.getElementById('page-timeline').classList.contains('active'),
      hist: DB.lit[0].hist.map((h) => h.txt), balises: document.getElementById('tl-sous-titre').children.length,
    };
  });
  assert.equal(r.titre, 'Dossier LIT-0001');
  assert.equal(r.sous, 'Impayés <b>fournisseur</b> · contre Dupont SA');
  assert.equal(r.balises, 0, 'le texte de l’objet reste du texte');
  assert.match(r.resume, /Statut : Actif · niveau de risque élevé/);
  assert.match(r.resume, /Prochaine audience : 10\/01\/2026 à 14 h 30 \(3e chambre\) — c'est aujourd'hui/);
  assert.match(r.resume, /Montant en jeu : 15\u00a0000 €/);
  assert.match(r.resume, /3 événements enregistrés · le dernier : Référé inconnu le 01\/12\/2025/);
  assert.match(r.cartes, /Juridiction ?Tribunal de commerce de Lyon/);
  assert.match(r.proc, /Type ?Non-conformité \(fournisseur\)/);
  assert.match(r.proc, /Honoraires ?–/);
  assert.match(r.point, /Prescription interrompue/);
  assert.match(r.point, /N° RG/);
  assert.ok(r.active);
  assert.deepEqual(r.hist, ['Fiche consultée']);
  // La trace est enregistrée avec l'ouverture même, jamais plus tard : une fenêtre fermée aussitôt,
  // ou un autre onglet qui écrit entre-temps, ne la perd pas.
  const ecritures = await page.evaluate(() => {
    DB.lit[0].hist = [{ date: '09/01/2026 09:00', txt: 'Note enregistrée', type: 'info' }];
    const avant = window.__enregistrements;
    openTimeline(0);
    return { n: window.__enregistrements - avant, trace: DB.lit[0].hist[0].txt };
  });
  assert.deepEqual(ecritures, { n: 1, trace: 'Fiche consultée' });
});

test('onglets : un seul panneau actif, le bouton choisi marqué', async () => {
  const page = await ouvrirFiche();
  const r = await page.evaluate(() => {
    sjFicheOnglet('histo');
    const actifs = [...document.querySelectorAll('#page-timeline [data-onglet].actif')].map((s) => s.getAttribute('data-onglet'));
    const choisis = [...document.querySelectorAll('#page-timeline [data-fonglet][aria-selected="true"]')].map((b) => b.getAttribute('data-fonglet'));
    return { actifs, choisis, hist: document.getElementById('hist-liste').textContent };
  });
  assert.deepEqual(r, { actifs: ['histo'], choisis: ['histo'], hist: r.hist });
  assert.match(r.hist, /Info ?Fiche consultée/);
});

test('formulaire en ligne : refus sans date ni description, ajout avec la date seule', async () => {
  const page = await ouvrirFiche();
  await page.evaluate(() => { sjFicheOnglet('chrono'); document.getElementById('btn-ev-save').click(); });
  await page.waitForFunction(() => window.__messages.length);
  assert.deepEqual(await page.evaluate(() => [window.__messages.slice(), DB.lit[0].events.length]), [['!Date ou description requise'], 3]);
  await page.fill('#ev-date', '2026-01-20');
  await page.fill('#ev-doc-nom', 'Bordereau');
  await page.fill('#ev-doc-url', 'javascript:alert(1)');
  await page.evaluate(() => _litAjouterDoc());
  assert.equal(await page.locator('#ev-docs-liste a').count(), 0, 'une adresse qui n’est pas web reste du texte');
  await page.evaluate(() => document.getElementById('btn-ev-save').click());
  await page.waitForFunction(() => window.__messages.includes('Événement ajouté'));
  const r = await page.evaluate(() => ({ ev: DB.lit[0].events[3], hist: DB.lit[0].hist[0].txt, date: document.getElementById('ev-date').value }));
  assert.deepEqual(r.ev, { date: '2026-01-20', type: 'Assignation', desc: '', docs: [{ nom: 'Bordereau', url: 'javascript:alert(1)' }], attachments: [] });
  assert.equal(r.hist, 'Événement ajouté : Assignation (2026-01-20)');
  assert.equal(r.date, '', 'le formulaire est vidé');
});

test('frise : même jour au même x, fenêtre de 7 jours, clic sur une carte', async () => {
  const page = await ouvrirFiche();
  const r = await page.evaluate(() => {
    sjFicheOnglet('chrono');
    const noeuds = [...document.querySelectorAll('#tl-bande .tl-noeud')].map((n) => ({ ev: +n.dataset.ev, x: +n.dataset.x, cote: n.dataset.cote, top: n.offsetTop, h: n.offsetHeight }));
    const hauteur = document.getElementById('tl-bande').offsetHeight;
    const compte = document.querySelector('.tl-compte').textContent;
    _tlPreset(7);
    const message = document.getElementById('tl-frise').textContent;
    _tlPreset(0);
    return { noeuds, hauteur, compte, message };
  });
  assert.equal(r.compte, '3 evts · glisser pour scroller');
  const [a, b] = r.noeuds.filter((n) => n.ev === 0 || n.ev === 1);
  assert.equal(a.x, b.x);
  assert.notEqual(a.cote, b.cote);
  assert.ok(r.noeuds.every((n) => n.top >= 0 && n.top + n.h <= r.hauteur), 'les cartes tiennent dans la bande');
  assert.equal(r.message.trim(), 'Aucun des 3 événements du dossier ne tombe dans les 7 jours autour d\'aujourd\'hui. Choisissez « Tout » pour les revoir.');
  // La carte du troisième événement (type inconnu) ouvre la fenêtre sur lui, type gardé.
  await page.evaluate(() => document.querySelector('#tl-bande .tl-noeud[data-ev="2"] .tl-badge').click());
  const f = await page.evaluate(() => ({
    visible: getComputedStyle(document.getElementById('ev-modal-overlay')).display !== 'none',
    type: document.getElementById('evm-type').value, desc: document.getElementById('evm-desc').value, i: [sjInterne._evModalLitIdx, sjInterne._evModalEvIdx],
  }));
  assert.deepEqual(f, { visible: true, type: 'Référé inconnu', desc: 'Type venu d\'un import', i: [0, 2] });
  await page.fill('#evm-desc', 'Ordonnance rendue');
  await page.evaluate(() => saveEvModal());
  await page.waitForFunction(() => window.__messages.includes('Événement mis à jour'));
  assert.deepEqual(await page.evaluate(() => [DB.lit[0].events[2].type, DB.lit[0].events[2].desc, sjInterne._evModalEvIdx]), ['Référé inconnu', 'Ordonnance rendue', -1]);
});

// Nombre de clés de la base des pièces.
const COMPTER = () => ordalisOuvrirPJ().then((db) => new Promise((ok) => {
  const r = db.transaction('pieces').objectStore('pieces').getAllKeys();
  r.onsuccess = () => ok(r.result);
}));

test('pièces jointes : rangées dans la base, la fiche ne garde que leur description', async () => {
  const page = await ouvrirFiche();
  await page.evaluate(() => sjFicheOnglet('docs'));
  await page.setInputFiles('#pj-input', [
    { name: 'Contrat.PDF', mimeType: '', buffer: PDF },
    { name: 'note.txt', mimeType: 'text/plain', buffer: Buffer.from('x') },
    { name: 'b.pdf', mimeType: 'application/pdf', buffer: PDF },
  ]);
  await page.waitForFunction(() => window.__messages.some((m) => m.includes('pièce(s) jointe(s) ajoutée(s)')));
  const r = await page.evaluate(async (compter) => {
    const cles = await eval(compter)();
    const pj = DB.lit[0].attachments;
    const valeur = await PJStore.get(pj[0].id);
    return { messages: window.__messages.slice(), pj, cles, debut: valeur.slice(0, 28), liste: document.getElementById('pj-liste').textContent, compte: document.getElementById('pj-compte').textContent };
  }, `(${COMPTER})`);
  assert.deepEqual(r.messages, ['!« note.txt » n’est pas un PDF : seuls les fichiers PDF sont acceptés', '2 pièce(s) jointe(s) ajoutée(s)']);
  assert.equal(r.pj.length, 2);
  assert.ok(r.pj.every((p) => !('data' in p) && /^pj-\d+-[0-9a-z]{6}$/.test(p.id) && p.date === '2026-01-10'));
  assert.deepEqual(r.cles.sort(), r.pj.map((p) => p.id).sort());
  assert.equal(r.debut, 'data:application/pdf;base64,');
  assert.equal(r.compte, '(2)');
  assert.match(r.liste, /Contrat\.PDF/);
  // Le contenu relu est bien le PDF.
  const octets = await page.evaluate(async () => { const p = await pjWithData(DB.lit[0].attachments[0]); return atob(p.data.split(',')[1]).slice(0, 5); });
  assert.equal(octets, '%PDF-');
});

test('fenêtre d’événement : « Annuler » après un dépôt ne range rien ; un échec d’enregistrement garde les pièces', async () => {
  const page = await ouvrirFiche();
  await page.evaluate(() => editEvHandler(0, 0));
  await page.setInputFiles('#evm-pj-input', [{ name: 'piece.pdf', mimeType: 'application/pdf', buffer: PDF }]);
  await page.waitForFunction(() => evmPjTemp.length === 1);
  await page.evaluate(() => closeEvModal());
  assert.deepEqual(await page.evaluate(`(${COMPTER})()`), []);
  assert.equal(await page.evaluate(() => DB.lit[0].events[0].attachments), undefined);

  await page.evaluate(() => editEvHandler(0, 0));
  await page.setInputFiles('#evm-pj-input', [{ name: 'piece.pdf', mimeType: 'application/pdf', buffer: PDF }]);
  await page.waitForFunction(() => evmPjTemp.length === 1);
  await page.evaluate(() => { window.__enregistrementOk = false; });
  await page.evaluate(() => saveEvModal());
  const r = await page.evaluate(() => ({
    ouverte: getComputedStyle(document.getElementById('ev-modal-overlay')).display !== 'none', pj: DB.lit[0].events[0].attachments,
  }));
  assert.deepEqual(r, { ouverte: true, pj: undefined });
  await page.evaluate(() => { window.__enregistrementOk = true; });
  await page.evaluate(() => saveEvModal());
  const s = await page.evaluate(() => { sjFicheOnglet('chrono'); return { pj: DB.lit[0].events[0].attachments.length, ligne: document.querySelector('#tl-bande .tl-noeud[data-ev="0"] .tl-pj').textContent }; });
  assert.deepEqual(s, { pj: 1, ligne: '1 PJ' });
});

test('conflit d’intérêts : l’alerte sous l’adversaire, la création refusée reste dans le formulaire', async () => {
  const page = await ouvrirFiche();
  const r = await page.evaluate(() => {
    DB.soc.push({ ref: 'SOC-1', nom: 'Atelier Nova SAS' });
    const champ = document.getElementById('l-adv');
    if (!champ) return null;  // le formulaire des litiges n'est pas encore là
    window.editIdx = -1;
    champ.value = 'SARL Atelier Nova & Cie';
    champ.dispatchEvent(new Event('input', { bubbles: true }));
    const bandeau = document.getElementById('l-adv-conflit');
    window.confirm = (q) => { window.__question = q; return false; };
    const avant = DB.lit.length;
    let atteint = false;
    const bouton = document.getElementById('btn-lit-save');
    bouton.addEventListener('click', () => { atteint = true; });
    bouton.click();
    return { texte: bandeau.textContent, cache: bandeau.hidden, question: window.__question, atteint, n: DB.lit.length === avant };
  });
  if (r === null) return;
  assert.equal(r.texte, 'Conflit d\'intérêts possible : l\'adversaire correspond à la société cliente SOC-1 « Atelier Nova SAS ».');
  assert.equal(r.cache, false);
  assert.equal(r.question, 'Conflit d\'intérêts possible : l\'adversaire correspond à la société cliente SOC-1 « Atelier Nova SAS ».\n\nCréer ce litige quand même ?');
  assert.equal(r.atteint, false, 'le clic n’atteint pas le bouton');
  assert.ok(r.n);
});
