// pages/quantieme/impressions.js — les documents imprimés de Dodevozez qui passent par l'élément de
// rapport (seul visible à l'impression) : le suivi du dossier, refait à chaque redessin complet pour
// que l'impression du navigateur l'imprime, la fiche de vérification et la feuille de l'agenda.
// Publie (dans window.Quantieme) : construireRapport, construireFiche, construireRapportAgenda, imprimer,
// imprimerSuivi, imprimerFiche, imprimerAgenda.
// Attend : outils.js, app.js, calendrier.js, moteur.js, points.js (enAttenteDuCas), exports.js
// (lignesCSVDossier pour les statuts), agenda.js (HORIZONS), liens.js (requeteLegifrance), la table
// (UNITES, REFERENTIEL_ARRETE) ; à l'appel : echeancesGlobales, verificationDe (facultatif).
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const texte = (v) => (typeof v === 'string' ? v : '');
  const PIED_SUIVI = 'Document de suivi établi à partir de calculs indicatifs. Les échéances tombant un samedi, un ' +
    'dimanche ou un jour férié sont reportées au premier jour ouvrable suivant (art. 642 CPC ; art. 801 CPP en matière ' +
    'pénale). Chaque délai doit être ' +
    'vérifié au regard des textes en vigueur et des actes du dossier. Ce document ne constitue pas une consultation juridique.';
  const PIED_FICHE = 'Fiche produite par Dodevozez à partir de calculs indicatifs. ' +
    'Elle ne vaut pas consultation juridique : sa portée est celle du contrôle que vous y portez.';
  const PIED_AGENDA = "Feuille d'échéances établie à partir de calculs indicatifs. Chaque délai doit être vérifié au regard " +
    'des textes en vigueur et des actes du dossier. Ce document ne constitue pas une consultation juridique.';

  function element() {
    let r = document.getElementById('rapport');
    if (!r) {
      r = document.createElement('div');
      r.id = 'rapport';
      r.className = 'rapport';
      document.body.appendChild(r);
    }
    return r;
  }

  const boite = (coche) => html`<span class="r-boite">${coche ? html`✓` : ''}</span>`;

  function gabarit(titre, sousTitre, faits, tete, lignes, apres, pied) {
    return html`<h1>${titre}</h1><p class="r-sous-titre">${sousTitre}</p><dl class="r-faits">${faits.map(([l, v]) => html`<div><dt>${l}</dt><dd>${v}</dd></div>`)}</dl>${
      apres.avant || ''}<table class="r-table"><thead><tr>${tete.map((t) => html`<th>${t}</th>`)}</tr></thead><tbody>${
      lignes}</tbody></table>${apres.apres || ''}<p class="r-pied">${pied}</p>`;
  }

  function departTexte(a) {
    return Q.texteDate(a.depart) + (a.procedure.avecHeure ? ' — ' + Q.texteHeure(a.depart) : '');
  }

  function construireRapport() {
    const a = Q.app;
    if (!a.procedure || !a.depart || typeof document === 'undefined') return;
    const maintenant = new Date();
    const nom = texte(a.dossier).trim();
    const statuts = Q.lignesCSVDossier(a, maintenant).map((l) => l[8]);
    const faits = (a.echeances || []).filter((x) => x.etape.fait).length;
    const retards = statuts.filter((s) => s === 'En retard').length;
    const lignes = (a.echeances || []).map((x, i) => {
      const e = x.etape;
      const pieces = (e.pieces || []).map((p, j) => html`<li>${boite(a.piecesCochees.has(e.id + '|' + j))} ${
        p}</li>`);
      const statut = statuts[i];
      return html`<tr><td>${boite(e.fait)}</td><td><b>${Q.texteDate(x.date)}</b><small>${Q.JOURS[x.date.getDay()] + (e.dateFixee ? ' · date réelle' : '')}</small></td><td><b>${
        e.libelle}</b><small>${texte(e.texte) + (x.reporte ? ' · reporté au premier jour ouvrable' : '')}</small>${
        pieces.length ? html`<ul class="r-pieces">${pieces}</ul>` : ''}</td><td>${statut === 'En retard' ? html`<b>En retard</b>` : statut}</td></tr>`;
    });
    const carnet = texte(a.carnet).trim();
    element().innerHTML = html`${gabarit((nom ? nom + ' — ' : '') + 'Suivi de procédure', a.procedure.nom, [
      [a.procedure.declencheur, departTexte(a)],
      ['Avancement', faits + ' / ' + (a.echeances || []).length + ' étapes accomplies'],
      ['En retard', String(retards)],
      ['Édité le', Q.texteDate(maintenant)],
    ], ['Fait', 'Échéance', 'Étape et pièces', 'Statut'], lignes,
    { apres: carnet ? html`<div class="r-carnet"><h2>Carnet de l'affaire</h2><p>${carnet}</p></div>` : '' }, PIED_SUIVI)}`;
  }

  function libelleUnite(u) {
    const l = (typeof UNITES !== 'undefined' ? UNITES : []).find((x) => x[0] === u);
    return l ? l[1] : texte(u);
  }

  function construireFiche() {
    const a = Q.app;
    if (!a.procedure || !a.depart) return false;
    const p = a.procedure;
    const v = typeof Q.verificationDe === 'function' ? Q.verificationDe(p.id) : null;
    const avis = v ? 'Procédure vérifiée le ' + Q.texteDate(Q.jourDeCle(v.le, 12, 0) || new Date()) + (v.par ? ' par ' + v.par : '') +
      '. Recontrôlez chaque délai en cas de doute.'
      : 'Chaque délai renvoie au texte cité (référentiel arrêté au ' + Q.texteDate(Q.jourDeCle(REFERENTIEL_ARRETE, 12, 0)) + '). ' +
        'Contrôlez-le au regard des actes du dossier, puis datez et signez ci-dessous.';
    const lignes = p.etapes.map((e) => {
      const n = Q.bornerDelai(e.delai, e.unite);
      const base = e._depuis || e.depuis;
      const source = base ? p.etapes.find((x) => x.id === base) : null;
      const depuis = base ? 'depuis « ' + (source ? source.libelle : base).slice(0, 30) + ' »' : 'depuis le déclencheur';
      const marques = [];
      if (e.nature === 'imperatif') marques.push('impératif');
      if (e.franc) marques.push('franc');
      if (e.distance) marques.push('distance');
      const fond = texte(e.texte) + (marques.length ? ' — ' + marques.join(', ') : '');
      const requete = typeof Q.requeteLegifrance === 'function' ? Q.requeteLegifrance(e.texte) : null;
      return html`<tr><td>${boite(false)}</td><td><b>${(n < 0 ? '− ' : '') + Math.abs(n) + ' ' + libelleUnite(e.unite)}</b><small>${
        depuis}</small></td><td><b>${e.libelle}</b><small>${fond}</small>${requete ? html`<small>Légifrance › rechercher « ${requete} »</small>` : ''}${
        e.note ? html`<small>${e.note}</small>` : ''}</td><td>${e._date ? Q.texteDate(e._date) : html`—`}</td></tr>`;
    });
    element().innerHTML = html`${gabarit('Fiche de vérification', p.nom, [
      ['Juridiction', texte(p.juridiction)], ['Déclencheur', texte(p.declencheur)], ['Étapes', String(p.etapes.length)],
      ['Droit arrêté au', Q.texteDate(Q.jourDeCle(REFERENTIEL_ARRETE, 12, 0))], ['Éditée le', Q.texteDate(new Date())],
    ], ['OK', 'Délai', 'Étape et fondement', 'Date obtenue'], lignes, {
      avant: html`<p class="r-avis">${avis}</p>`,
      apres: html`<div class="r-signature"><span>Vérifié par ....................................................</span><span>le ............ / ............ / ............</span><span>Signature</span></div>`,
    }, PIED_FICHE)}`;
    return true;
  }

  function construireRapportAgenda() {
    const lignes = typeof Q.echeancesGlobales === 'function' ? Q.echeancesGlobales() : [];
    const n = Q.app.portefeuille.length;
    const horizon = (typeof Q.HORIZONS !== 'undefined' ? Q.HORIZONS : []).find((h) => h[0] === Q.app.vue.horizon);
    const statut = (j) => (j < 0 ? html`<b>En retard</b>` : j === 0 ? "Aujourd'hui" : 'J − ' + j);
    element().innerHTML = html`${gabarit('Agenda des échéances',
      n + (n > 1 ? ' dossiers suivis' : ' dossier suivi'), [
        ['Période', horizon ? horizon[1] : '—'], ['Échéances', String(lignes.length)],
        ['En retard', String(lignes.filter((l) => l.jours < 0).length)], ['Édité le', Q.texteDate(new Date())],
      ], ['Fait', 'Échéance', 'Dossier et diligence', 'Statut'], lignes.map((l) => html`<tr><td>${boite(false)}</td><td><b>${
        Q.texteDate(l.date)}</b><small>${Q.JOURS[l.date.getDay()]}</small></td><td><b>${l.dossier}</b> ${l.etape.libelle}<small>${
        [l.procedure, texte(l.etape.texte)].filter((x) => x).join(' · ')}</small></td><td>${statut(l.jours)}</td></tr>`), {}, PIED_AGENDA)}`;
    return true;
  }

  function imprimer(quoi) {
    if (quoi === 'frise') { Q.crochet('imprimerFrise'); return; }
    const fait = quoi === 'fiche' ? construireFiche() : quoi === 'agenda' ? construireRapportAgenda()
      : (construireRapport(), !!Q.app.procedure);
    if (fait) global.print();
  }

  Object.assign(Q, {
    construireRapport, construireFiche, construireRapportAgenda, imprimer,
    imprimerSuivi: () => imprimer('suivi'), imprimerFiche: () => imprimer('fiche'), imprimerAgenda: () => imprimer('agenda'),
  });
})(typeof window !== 'undefined' ? window : globalThis);
