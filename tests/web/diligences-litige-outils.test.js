// Outils d'une fiche de litige dans Chromium : checklist, modèles de procédure, temps et honoraires, courriers.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur, demarrageFini } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const PREPARER = `(() => {
  const esc = (v) => String(v == null ? '' : v).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');
  const sjKey = (v) => String(v == null ? '' : v).normalize('NFD').replace(/[\\u0300-\\u036f]/g, '').replace(/[-–—]/g, ' ').replace(/\\s+/g, ' ').trim().toLowerCase();
  const manquants = {
    esc, sjKey, toast() {},
    openM: (id) => document.getElementById(id).classList.add('open'), closeM: (id) => document.getElementById(id).classList.remove('open'),
    fmtDate: (s) => { if (!s) return '–'; const p = String(s).split('-'); return p.length === 3 ? p[2] + '/' + p[1] + '/' + p[0] : s; },
    jxBadge: () => '', goPage() {}, sb: (s) => esc(s), editLit() {},
    sjOuvert: (l) => !sjKey(l && l.stat).startsWith('cloture'), sjNivLabel: (v) => v || '',
  };
  for (const [nom, f] of Object.entries(manquants)) if (typeof window[nom] !== 'function') window[nom] = f;
  for (const id of ['profile-screen', 'pin-overlay']) { const el = document.getElementById(id); if (el) el.remove(); }
  document.querySelectorAll('.modal-bg.open, #pf-modal-bg.open').forEach((el) => el.classList.remove('open'));
  document.querySelectorAll('[inert]').forEach((el) => { el.inert = false; });
  window.__messages = [];
  const toastAvant = window.toast;
  window.toast = (m, t) => { window.__messages.push((t === 'err' ? '!' : '') + String(m).replace(/<svg.*?<\\/svg>/, '')); try { toastAvant(m, t); } catch (e) {} };
  window.persist = () => true;
  window.confirm = () => true;
  window.pfAll = () => [{ id: 'p1', name: 'Me Durand', role: 'Avocate' }];
  window.sjProfils._pfActive = 'p1';
  window.tlFilter = { q: '', type: '' };
  window.DB = { soc: [{ ref: 'SOC-1', nom: 'Atelier Nova', adresse: '3 rue Haute' }], ctr: [{ ref: 'CTR-0001', titre: 'Maintenance', soc: 'SOC-1' }], cons: [],
    lit: [{ ref: 'LIT-0001', obj: 'Impayés', adv: 'Dupont', ctr: 'CTR-0001', stat: 'Actif', events: [], hist: [],
      checks: [{ txt: 'Relance', phase: 'Amiable', done: true }], checklist: [{ task: 'Ancienne tâche' }] }] };
  window.currentLitIdx = -1;
})()`;

async function ouvrirFiche() {
  const page = await nav.nouvellePage();
  await page.clock.setFixedTime(new Date('2026-03-05T10:00:00'));
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => typeof window.openTimeline === 'function' && document.readyState === 'complete');
  await demarrageFini(page);
  await page.evaluate(PREPARER);
  await page.evaluate(() => openTimeline(0));
  return page;
}

test('checklist : l’ancienne tâche reprise, progression, ajout sans phase, modèle', async () => {
  const page = await ouvrirFiche();
  const r = await page.evaluate(() => {
    sjFicheOnglet('chrono');
    const etat = () => ({ pct: document.getElementById('chk-pct').textContent, resume: document.getElementById('chk-resume').textContent,
      phases: [...document.querySelectorAll('#chk-liste .pcheck-titre')].map((t) => t.textContent) });
    const avant = etat();
    document.getElementById('chk-texte').value = 'Nouvelle';
    _chkAjouter();
    const apres = etat();
    return { avant, apres, ancien: 'checklist' in DB.lit[0] };
  });
  assert.deepEqual(r.avant, { pct: '50%', resume: '1 / 2 tâches complétée', phases: ['Amiable  1/1', 'Général  0/1'] });
  assert.deepEqual(r.apres.phases, ['Amiable  1/1', 'Général  0/2']);
  assert.equal(r.ancien, false);
  await page.evaluate(() => { _chkOuvrirModeles(); document.querySelector('#chk-tpl-grille [data-chk-tpl="3"]').click(); });
  const m = await page.evaluate(() => ({ n: DB.lit[0].checks.length, msg: window.__messages.at(-1), carte: document.querySelector('#chk-tpl-grille [data-chk-tpl="0"]').textContent }));
  assert.deepEqual(m, { n: 10, msg: 'Modèle appliqué : Recouvrement', carte: 'Litige commercial3 phases · 12 tâches' });
});

test('modèle de procédure : étapes sans date à la fin de la frise', async () => {
  const page = await ouvrirFiche();
  const r = await page.evaluate(() => {
    sjFicheOnglet('chrono');
    _litOuvrirModeles();
    document.querySelector('#tpl-grille [data-tpl="transaction"]').click();
    return { n: DB.lit[0].events.length, msg: window.__messages.at(-1), cartes: document.querySelectorAll('#tl-bande .tl-noeud').length };
  });
  assert.deepEqual(r, { n: 3, msg: 'Modèle appliqué : 3 étapes ajoutées', cartes: 3 });
});

test('temps et honoraires : saisie, totaux, relevé dans un cadre d’impression', async () => {
  const page = await ouvrirFiche();
  await page.evaluate(() => sjFicheOnglet('temps'));
  await page.fill('#tps-taux', '150');
  await page.dispatchEvent('#tps-taux', 'change');
  for (const [duree, desc] of [['1h30', 'Rédaction'], ['45min', 'RDV']]) {
    await page.fill('#tps-duree', duree);
    await page.fill('#tps-desc', desc);
    await page.click('#tps-ajouter');
  }
  const totaux = await page.evaluate(() => document.getElementById('tps-totaux').textContent);
  assert.equal(totaux, 'Temps : 2 h 15HT : 337,50 €TVA : 67,50 €TTC : 405,00 €');
  // Le relevé est écrit dans un cadre invisible ; l'impression elle-même est neutralisée.
  await page.evaluate(() => {
    document.getElementById('tps-releve').click();
    const cadre = document.querySelector('iframe.sj-cadre-impression');
    cadre.contentWindow.print = () => { window.__imprime = true; };
    window.__cadre = cadre;
  });
  await page.waitForFunction(() => window.__imprime === true, null, { timeout: 20000 });
  const releve = await page.evaluate(() => ({ titre: window.__cadre.contentDocument.title, texte: window.__cadre.contentDocument.body.textContent, imprime: true }));
  assert.equal(releve.titre, 'Relevé d\'honoraires LIT-0001');
  assert.match(releve.texte, /Total \(2 h 15 à 150,00 € HT \/ h\)337,50 €/);
  assert.match(releve.texte, /Client : Atelier Nova/);
  assert.equal(releve.imprime, true);
});

test('courrier : champs remplis, modèle personnel, fichier Word', async () => {
  const page = await ouvrirFiche();
  const r = await page.evaluate(() => {
    crOuvrir();
    const choix = document.getElementById('cr-modele');
    choix.value = 'point-client';
    choix.dispatchEvent(new Event('change'));
    const lettre = document.getElementById('cr-lettre').value;
    document.getElementById('cr-enregistrer').click();
    const perso = DB.modeles.map((m) => m.nom);
    let fichier = null;
    const avant = window.sjTelecharger;
    window.sjTelecharger = (nom, contenu, type) => { fichier = { nom, type, debut: contenu.slice(0, 6) }; };
    choix.value = 'point-client';
    choix.dispatchEvent(new Event('change'));
    document.getElementById('cr-doc').click();
    window.sjTelecharger = avant;
    return { lettre, perso, fichier, titre: document.getElementById('cr-titre').textContent, msg: window.__messages.at(-1) };
  });
  assert.ok(r.lettre.startsWith('[ville], le 5 mars 2026\n\nAtelier Nova\n3 rue Haute\n\nObjet : Impayés — point sur le dossier\nNos réf. : LIT-0001 — RG [n° RG]'));
  assert.ok(r.lettre.endsWith('Bien cordialement,\n\nMe Durand\nAvocate'));
  assert.deepEqual(r.perso, ['Point d\'étape au client (personnalisé)']);
  assert.equal(r.msg, 'Modèle « Point d\'étape au client (personnalisé) » enregistré');
  assert.deepEqual(r.fichier, { nom: 'courrier-LIT-0001-point-d-etape-au-client.doc', type: 'application/msword', debut: '\ufeff<html' });
  assert.equal(r.titre, 'Courrier — LIT-0001 · Impayés');
});
